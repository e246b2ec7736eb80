// Plays a continuous run of the first clips of a demo recording through the real player (CSoundPlayer) on the sound
// server's default output, with the main window's way of running it (CListPlayer: each clip's successor cut and
// queued as soon as the clip starts), records the output's monitor with parec, and measures the silence the player
// adds between consecutive clips. Prints each gap and their median against the target (<= 50 ms).
// Usage: kolvane-bench-gapless [FOLDER]   (the demo and its clip are written there, temp folder by default, and
// removed). Needs a PulseAudio server whose default sink has a monitor: source scripts/sound.sh first.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QProcess>
#include <QTimer>

#include "audio/ClipCutter.h"
#include "audio/ListPlayer.h"
#include "audio/Sound.h"
#include "decode/ClipStart.h"
#include "decode/Console.h"
#include "decode/TextNumber.h"
#include "load/FreshLoad.h"
#include "qtsound/SoundPlayer.h"
#include "tools/Demo.h"

namespace {

constexpr int kRate = 19200;
constexpr int kClips = 6;
// A monitor sample this close to zero is silence. The demo's clips sound throughout; where one starts or ends
// quietly, its own quiet samples are counted out of the gap below.
constexpr int kQuiet = 16;
constexpr double kTargetMs = 50.0;
// Heard after the run's end, so that the last clip's tail is in the recording.
constexpr double kTailSeconds = 0.3;

struct Clip {
    double start = 0.0;
    double length = 0.0;
    int64_t samples = 0;
    int64_t leadingQuiet = 0;  // quiet samples before its first loud one
    int64_t trailingQuiet = 0; // quiet samples after its last loud one
};

bool Quiet(int16_t sample)
{
    return sample >= -kQuiet && sample <= kQuiet;
}

// The clip's length and quiet edges, read back from the cut file.
bool Measure(const std::string& path, Clip& clip)
{
    CSound in;
    int ch = 0, bit = 0, rate = 0;
    int64_t size = 0;
    if (!in.OpenRead(path, ch, bit, rate, size) || ch != 1 || bit != 16 || rate != kRate)
        return false;
    std::vector<int16_t> samples(static_cast<std::size_t>(std::max<int64_t>(size, 0)));
    const int got = in.ReadMono(samples.data(), static_cast<int>(samples.size()));
    in.Close();
    samples.resize(static_cast<std::size_t>(std::max(got, 0)));
    const auto firstLoud = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return !Quiet(s); });
    if (firstLoud == samples.end())
        return false;
    const auto lastLoud = std::find_if(samples.rbegin(), samples.rend(), [](int16_t s) { return !Quiet(s); });
    clip.samples = static_cast<int64_t>(samples.size());
    clip.leadingQuiet = firstLoud - samples.begin();
    clip.trailingQuiet = lastLoud - samples.rbegin();
    return true;
}

// The gaps between consecutive clips in what the monitor heard, in samples: each clip is placed where its first loud
// sample is heard, and the gap after it is the quiet beyond its own quiet tail up to the next clip's first loud
// sample (less that clip's own quiet head). Returns fewer gaps than clips - 1 when the sound ran out.
std::vector<int64_t> FindGaps(const std::vector<int16_t>& heard, const std::vector<Clip>& clips)
{
    std::vector<int64_t> gaps;
    const auto loudFrom = [&](int64_t from) {
        for (int64_t i = std::max<int64_t>(from, 0); i < static_cast<int64_t>(heard.size()); ++i) {
            if (!Quiet(heard[static_cast<std::size_t>(i)]))
                return i;
        }
        return int64_t{-1};
    };
    int64_t loud = loudFrom(0);
    if (loud < 0)
        return gaps;
    int64_t clipStart = loud - clips[0].leadingQuiet;
    for (std::size_t k = 0; k + 1 < clips.size(); ++k) {
        const int64_t clipEnd = clipStart + clips[k].samples;
        // From just past the clip's last loud sample (the resampling smears an edge by a sample or two).
        const int64_t next = loudFrom(clipEnd - clips[k].trailingQuiet + 2);
        if (next < 0)
            break;
        const int64_t nextStart = std::max(next - clips[k + 1].leadingQuiet, clipEnd);
        gaps.push_back(nextStart - clipEnd);
        clipStart = nextStart;
    }
    return gaps;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    namespace fs = std::filesystem;
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const std::string tag = std::to_string(getpid());
    const std::string demo = (folder / ("kolvane-bench-gapless-" + tag + ".wav")).string();
    const std::string clipPath = (folder / ("kolvane-bench-gapless-out-" + tag + ".wav")).string();
    const auto cleanUp = [&] {
        std::error_code error;
        fs::remove(demo, error);
        fs::remove(clipPath, error);
    };

    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) {
        std::fprintf(stderr, "no sound output: source scripts/sound.sh first\n");
        return 1;
    }
    DemoOptions options;
    options.minutes = 3.0;
    options.transmissions = 12;
    options.seed = 25;
    if (!MakeDemo(demo, options)) {
        std::fprintf(stderr, "could not write %s\n", demo.c_str());
        return 1;
    }
    Console quiet;
    const LoadedRecording loaded = LoadQuietly(demo, quiet, CLogLoader::Probe::MustExist);
    const ShownLogs shown = loaded.Shown();
    if (!loaded.m_ok || shown.size() < static_cast<std::size_t>(kClips)) {
        std::fprintf(stderr, "the demo did not load with %d rows\n", kClips);
        cleanUp();
        return 1;
    }
    std::vector<Clip> clips(kClips);
    for (int row = 0; row < kClips; ++row) {
        const LogItem& item = shown[static_cast<std::size_t>(row)];
        clips[static_cast<std::size_t>(row)].start = ClipStartSeconds(item);
        clips[static_cast<std::size_t>(row)].length = ReadNumber(item[LogAudioLength]);
        if (!CutWav(demo, clipPath, clips[static_cast<std::size_t>(row)].start,
                    clips[static_cast<std::size_t>(row)].length, nullptr) ||
            !Measure(clipPath, clips[static_cast<std::size_t>(row)])) {
            std::fprintf(stderr, "clip %d could not be cut or is silent\n", row);
            cleanUp();
            return 1;
        }
    }

    // The sink's monitor, at the clips' own rate.
    std::vector<int16_t> heard;
    QByteArray pending;
    QProcess monitor;
    QObject::connect(&monitor, &QProcess::readyReadStandardOutput, [&] {
        pending.append(monitor.readAllStandardOutput());
        const qsizetype whole = pending.size() / 2 * 2;
        const std::size_t had = heard.size();
        heard.resize(had + static_cast<std::size_t>(whole / 2));
        std::memcpy(heard.data() + had, pending.constData(), static_cast<std::size_t>(whole));
        pending.remove(0, whole);
    });
    monitor.start(QStringLiteral("parec"), {QStringLiteral("-d"), QString::fromUtf8(output.id()) + ".monitor",
                                            QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRate),
                                            QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    if (!monitor.waitForStarted(10000)) {
        std::fprintf(stderr, "parec (pulseaudio-utils) could not be started\n");
        cleanUp();
        return 1;
    }

    // The run, as the main window drives it: rows are items here, all shown.
    CSoundPlayer player;
    CListPlayer list(player);
    int restarts = 0;
    std::size_t heardAtEnd = 0;
    bool ended = false;
    const auto queueNext = [&] {
        const int next = list.Upcoming(list.PlayingItem(), kClips, true);
        if (next < 0)
            return;
        const Clip& clip = clips[static_cast<std::size_t>(next)];
        if (CutWav(demo, clipPath, clip.start, clip.length, nullptr))
            list.Queue(clipPath, next, clip.start, clip.length);
    };
    const auto play = [&](int row) {
        const Clip& clip = clips[static_cast<std::size_t>(row)];
        if (!CutWav(demo, clipPath, clip.start, clip.length, nullptr))
            return false;
        list.Play(clipPath, row, clip.start, clip.length, true);
        queueNext();
        return list.PlayingItem() == row;
    };
    player.SetNextStartedHandler([&] {
        list.NextStarted();
        queueNext();
    });
    player.SetFinishedHandler([&] {
        const int next = list.Finished(list.PlayingItem(), kClips, true);
        if (next >= 0) {
            // The player could not take the clip queued: it starts anew after the end, as the window does then.
            ++restarts;
            if (play(next))
                return;
        }
        ended = true;
        heardAtEnd = heard.size();
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (ended && heard.size() >= heardAtEnd + static_cast<std::size_t>(kTailSeconds * kRate))
            app.quit();
    });
    watch.start(20);
    double total = 0.0;
    for (const Clip& clip : clips)
        total += clip.length;
    // A run that never ends is a failure, not a hang: twice its length and ten seconds more.
    QTimer::singleShot(static_cast<int>((2 * total + 10) * 1000), &app, [&] {
        std::fprintf(stderr, "the run did not end within %.0f s\n", 2 * total + 10);
        app.exit(2);
    });
    // The monitor first: the run starts once the monitor is heard.
    QTimer::singleShot(0, &app, [&] {
        QTimer* start = new QTimer(&app);
        QObject::connect(start, &QTimer::timeout, [&, start] {
            if (heard.size() < static_cast<std::size_t>(kRate / 10))
                return;
            start->stop();
            if (!play(0)) {
                std::fprintf(stderr, "the player refused the first clip\n");
                app.exit(1);
            }
        });
        start->start(10);
    });
    const int code = app.exec();
    player.Stop();
    monitor.kill();
    monitor.waitForFinished(10000);
    cleanUp();
    if (code != 0)
        return code;

    const std::vector<int64_t> gaps = FindGaps(heard, clips);
    std::printf("%d clips of %.2f s in all, %d started anew after an end\n", kClips, total, restarts);
    if (gaps.size() != clips.size() - 1) {
        std::printf("only %zu of %d gaps found in %.2f s heard: MISSED\n", gaps.size(), kClips - 1,
                    static_cast<double>(heard.size()) / kRate);
        return 1;
    }
    std::vector<double> ms;
    for (std::size_t k = 0; k < gaps.size(); ++k) {
        ms.push_back(1000.0 * static_cast<double>(gaps[k]) / kRate);
        std::printf("silence between clip %zu and clip %zu: %.1f ms\n", k + 1, k + 2, ms.back());
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    std::printf("median silence between clips: %.1f ms (target <= %.0f ms): %s\n", median, kTargetMs,
                median <= kTargetMs ? "met" : "MISSED");
    return median <= kTargetMs ? 0 : 1;
}
