// Times cutting a 5-second clip 59 minutes into a one-hour 19200 Hz recording beside cutting one at its start, and
// prints both and their ratio. A cut must cost the same wherever its span lies, so the ratio should stay under 2.
// Usage: kolvane-bench-playback [FOLDER]   (the 138 MB recording is written there, temp folder by default, and removed)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/ClipCutter.h"
#include "audio/Sound.h"

namespace {

constexpr int kRate = 19200;
constexpr int64_t kRecordingSamples = int64_t(kRate) * 3600;
constexpr double kClipSeconds = 5.0;
constexpr int kRounds = 15;

bool WriteRecording(const std::string& path)
{
    CSound out;
    if (!out.OpenWrite(path, 1, 16, kRate))
        return false;
    std::vector<int16_t> block(0x8000);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<int16_t>(6000 * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / kRate));
    for (int64_t done = 0; done < kRecordingSamples;) {
        const int n = static_cast<int>(std::min<int64_t>(kRecordingSamples - done, static_cast<int64_t>(block.size())));
        out.WriteMono(block.data(), n);
        done += n;
    }
    out.Close();
    return std::filesystem::file_size(path) == 44 + 2 * static_cast<uintmax_t>(kRecordingSamples);
}

// Median of kRounds cuts, in milliseconds; negative when a cut fails.
double MedianCutMs(const std::string& recording, const std::string& clip, double start)
{
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const auto begin = std::chrono::steady_clock::now();
        if (!CutWav(recording, clip, start, kClipSeconds, nullptr))
            return -1;
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const std::string tag = std::to_string(getpid());
    const std::string recording = (folder / ("kolvane-bench-hour-" + tag + ".wav")).string();
    const std::string clip = (folder / ("kolvane-bench-clip-" + tag + ".wav")).string();

    std::printf("writing a one-hour %d Hz recording to %s\n", kRate, recording.c_str());
    if (!WriteRecording(recording)) {
        std::fprintf(stderr, "could not write %s\n", recording.c_str());
        return 1;
    }
    // One cut first, so both series start with the file in the page cache.
    CutWav(recording, clip, 0.0, kClipSeconds, nullptr);
    const double atStart = MedianCutMs(recording, clip, 0.0);
    const double nearEnd = MedianCutMs(recording, clip, 59 * 60.0);
    std::error_code error;
    fs::remove(recording, error);
    fs::remove(clip, error);
    if (atStart < 0 || nearEnd < 0) {
        std::fprintf(stderr, "a cut failed\n");
        return 1;
    }

    const double ratio = nearEnd / atStart;
    std::printf("5 s clip at 0 min:  %.3f ms (median of %d)\n", atStart, kRounds);
    std::printf("5 s clip at 59 min: %.3f ms (median of %d)\n", nearEnd, kRounds);
    std::printf("ratio 59 min / 0 min: %.2f (target under 2): %s\n", ratio, ratio < 2 ? "met" : "MISSED");
    return ratio < 2 ? 0 : 1;
}
