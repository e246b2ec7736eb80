#include "load/LogLoader.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "audio/Sound.h"
#include "audio/WavHeader.h"
#include "lang/Messages.h"
#include "load/BlockReader.h"
#include "loglist/LogPruner.h"

namespace {

// The signature text is built here and the frame reader then keeps its frames in the same storage: the decoder
// reads fixed offsets behind a short frame, which must find what the earlier text or frame left there.
constexpr unsigned kFrameBufferSize = 1024;
// How many samples are decoded between looks at the clock; a look is cheap, but not free for every sample.
constexpr int kSamplesPerClockCheck = 4096;
constexpr auto kPumpInterval = std::chrono::milliseconds(10);

constexpr std::size_t kDisplayMax = 80;
constexpr std::size_t kDisplayHead = 45;
constexpr std::size_t kDisplayTail = 13;

enum class ProbeResult { Refused, Regular, NotRegular };

// Opens and closes path at once, as the window's probe always did; for the window a missing path becomes an empty
// file. Anything that is not a plain file is reported apart: reading it as a recording could fail late, block or
// never end.
ProbeResult ProbePath(IFileSystem& files, const std::string& path, CLogLoader::Probe probe, FileError& error)
{
    error = FileError::None;
    if (files.OpenRead(path, FileLock::Unlocked, error))
        return ProbeResult::Regular;
    if (error == FileError::NotFound && probe == CLogLoader::Probe::CreateMissing) {
        if (files.OpenWrite(path, FileLock::Unlocked, true, error))
            return ProbeResult::Regular;
    }
    return error == FileError::NotRegular ? ProbeResult::NotRegular : ProbeResult::Refused;
}

// The index of the first sample in [from, to) whose bit 0 marks it as carrying data, or to when none does. Audio
// samples, the great majority, are passed over a run at a time: or-ing a run together is a loop the compiler turns
// into vector instructions.
int FirstDataSample(const int16_t* samples, int from, int to)
{
    // A record's bytes lie in consecutive samples, so the sample after a data sample is most often data again: it
    // is looked at alone before a run is.
    if (from < to && (samples[from] & 1) != 0)
        return from;
    constexpr int kRun = 64;
    int i = from;
    while (to - i >= kRun) {
        uint16_t bits = 0;
        for (int k = 0; k < kRun; ++k)
            bits = static_cast<uint16_t>(bits | static_cast<uint16_t>(samples[i + k]));
        if ((bits & 1) != 0)
            break;
        i += kRun;
    }
    for (; i < to; ++i) {
        if ((samples[i] & 1) != 0)
            return i;
    }
    return to;
}

// Whether any of count samples carries data. Most stretches of a recording are audio alone, and one pass that ors
// everything together is the cheapest way to pass them over; on x86-64 a wider vector version is picked at start
// where the processor has one. MinGW cannot pick at start (no ifunc in Windows programs), so Windows has the plain pass.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(_WIN32)
__attribute__((target_clones("avx2", "default")))
#endif
bool AnyDataSample(const int16_t* samples, int count)
{
    uint16_t bits = 0;
    for (int i = 0; i < count; ++i)
        bits = static_cast<uint16_t>(bits | static_cast<uint16_t>(samples[i]));
    return (bits & 1) != 0;
}

int Percent(int64_t readTotal, uint64_t sampleCount)
{
    const double percent = static_cast<double>(readTotal) / static_cast<double>(sampleCount) * 100.0;
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

// The 16-bit samples that the file at path holds after its 44-byte header and the signature: what the block loop
// reads when it runs to the end of the file. 1 when it cannot be told, so that a progress taken against it never
// divides by zero.
uint64_t SamplesAfterSignature(IFileSystem& files, const std::string& path)
{
    const PathInfo info = files.Stat(path, true);
    const int64_t samples = (info.size - static_cast<int64_t>(sizeof(WavHeader))) / 2 - kSignatureSamples;
    return samples > 0 ? static_cast<uint64_t>(samples) : 1;
}

// The length of the recording at path as its clips are cut: the samples of its data, at most as many as the file
// holds after its header, at rate samples a second.
double RecordingSeconds(IFileSystem& files, const std::string& path, int64_t dataSamples, int rate)
{
    if (rate <= 0)
        return 0.0;
    const PathInfo info = files.Stat(path, true);
    const int64_t held = std::max<int64_t>((info.size - static_cast<int64_t>(sizeof(WavHeader))) / 2, 0);
    const int64_t samples = dataSamples >= 0 ? std::min(dataSamples, held) : held;
    return static_cast<double>(samples) / rate;
}

void DumpItems(const LogList& logs, Console& console)
{
    console.Write("\n----------------------------------\n");
    if (!console.IsOn())
        return;
    for (const LogItem& item : logs) {
        for (std::size_t f = 0; f < item.size(); ++f)
            console.Printf(f == LogInformation ? "%33s, " : "%10s, ", item[f].c_str());
        console.Write("\n");
    }
}

} // namespace

CLogLoader::CLogLoader(FrameReader& reader, RecordDecoder& decoder, Console& console, Probe probe, IFileSystem& files,
                       ReadAhead readAhead)
    : m_reader(reader), m_decoder(decoder), m_console(console), m_probe(probe), m_files(files), m_readAhead(readAhead)
{
}

CLogLoader::ReadAhead CLogLoader::ReadAheadFor(std::size_t loadsAtOnce)
{
    // A reader thread pays off only on a core of its own: where the loads already fill the cores, it would only
    // take turns with them.
    const std::size_t cores = std::thread::hardware_concurrency();
    return cores >= 2 * std::max<std::size_t>(1, loadsAtOnce) ? ReadAhead::On : ReadAhead::Off;
}

bool CLogLoader::LoadLogFile(const std::string& path, ILoadView& view, LoadTarget target)
{
    // A frame or a start record left half done by an earlier recording must not reach into this one.
    m_reader.Reset();
    m_decoder.Reset();

    FileError unused = FileError::None;
    FileError& fileError = target.m_fileError != nullptr ? *target.m_fileError : unused;
    const ProbeResult probed = ProbePath(m_files, path, m_probe, fileError);
    if (probed == ProbeResult::Refused) {
        view.ShowMessage("can not open wav file");
        return false;
    }
    fileError = probed == ProbeResult::NotRegular ? FileError::NotRegular : FileError::None;

    CSound sound(m_files);
    int channels = 0;
    int bits = 0;
    int rate = 0;
    int64_t size = 0;
    if (probed != ProbeResult::Regular || !sound.OpenRead(path, channels, bits, rate, size)) {
        if (probed == ProbeResult::Regular)
            fileError = sound.GetFileError();
        // Another program writing the recording holds it; saying so tells the user to wait rather than look for a
        // damaged file. Any other failure keeps the receiver program's English words, which scripts match.
        view.ShowMessage(sound.GetFileError() == FileError::Locked ? Text(Msg::InUse, {path})
                                                                   : path + ": can not open");
        return false;
    }
    // A data size with its top bit set gives a negative count, which as an unsigned count is huge: the block loop
    // then runs to the end of the file.
    const auto sampleCount = static_cast<uint64_t>(size);
    // The progress of such a load is measured against what the file holds instead, so that it reaches 100 % at the
    // end of the file rather than staying at 0 % of the huge count.
    const uint64_t progressTotal = size >= 0 ? sampleCount : SamplesAfterSignature(m_files, path);
    if (sampleCount < kSignatureSamples) {
        sound.Close();
        view.ShowMessage("No data");
        return false;
    }
    // The signature is read before anything of the current recording is touched: a file of another recorder is
    // refused as a missing one is. A short read builds the text from the samples that came; the rest of the buffer
    // stays zero.
    int16_t signature[kSignatureSamples] = {};
    uint8_t frame[kFrameBufferSize] = {};
    const int signatureCount = GetSignatureText(signature, sound.ReadMono(signature, kSignatureSamples), frame);
    if (!CheckSignature(signature, signatureCount)) {
        // A read that failed inside the signature says nothing of what the file holds.
        fileError = sound.GetFileError();
        sound.Close();
        view.ShowMessage("Not VORKEN file");
        return false;
    }

    // Only now does the new recording replace the current one: a path or file refused above leaves the current recording's
    // lists and paths together, so playback still reads the recording that the list shows.
    target.m_wavPath = path;
    target.m_csvPath = CsvPathFor(path);
    if (target.m_seconds != nullptr)
        *target.m_seconds = RecordingSeconds(m_files, path, size, rate);

    view.ShowWait(true);
    view.EnableCtrls(false);
    const std::string display = DisplayText(path);

    if (target.m_incomplete != nullptr)
        *target.m_incomplete = false;
    target.m_allLogs.clear();
    target.m_shownLogs.clear();
    view.ClearListView();

    // The count starts at the full sample count although the signature took 64 samples: whatever follows the data
    // chunk is read as samples as far as the file goes. From here until Finish the sound is the block reader's.
    CBlockReader blocks(sound, sampleCount,
                        m_readAhead == ReadAhead::On ? CBlockReader::Mode::Ahead : CBlockReader::Mode::OnCaller);
    int64_t readTotal = 0;
    uint64_t position = 0;
    LogItem item;
    bool cancelled = false;
    auto lastPump = std::chrono::steady_clock::now();
    while (!cancelled) {
        const int16_t* block = nullptr;
        const int got = blocks.Next(block);
        if (got <= 0)
            break;
        readTotal += got;
        view.SetWaitPos(Percent(readTotal, progressTotal));
        for (int from = 0; from < got; from += kSamplesPerClockCheck) {
            const int to = std::min(got, from + kSamplesPerClockCheck);
            // A stretch of audio alone is passed over in microseconds; only decoding work needs the clock.
            if (!AnyDataSample(block + from, to - from))
                continue;
            for (int i = FirstDataSample(block, from, to); i < to; i = FirstDataSample(block, i + 1, to)) {
                const uint8_t byte = DataByte(block[i]);
                // Every sample counts, data or not: sample i of this block has position (samples before it) + 1.
                const auto samplePosition = static_cast<int64_t>(position + static_cast<uint64_t>(i) + 1);
                if (m_reader.GetLogFrame(0, frame, byte, kFrameBufferSize) &&
                    m_decoder.CnvLogData(frame, samplePosition, item))
                    target.m_allLogs.push_back(item);
            }
            if (to < got) {
                const auto now = std::chrono::steady_clock::now();
                if (now - lastPump >= kPumpInterval) {
                    view.PumpMessages(1);
                    lastPump = now;
                }
            }
        }
        position += static_cast<uint64_t>(got);
        view.PumpMessages(1);
        lastPump = std::chrono::steady_clock::now();
        cancelled = view.CancelRequested();
    }
    // A cancel stops the reader after the read it is in; the blocks it read ahead are dropped unseen.
    blocks.Finish();
    if (cancelled) {
        // Stopped between blocks: nothing of the recording is listed, not even what a pass during the load showed.
        target.m_allLogs.clear();
        target.m_shownLogs.clear();
        view.ClearListView();
        view.EnableCtrls(true);
        view.SetFileText(display);
        view.ShowWait(false);
        return false;
    }

    // A read that failed looks like the end of the file to the block loop; the items before it are kept and shown,
    // but the list is marked incomplete so that nobody takes it for the whole recording.
    const bool readError = sound.GetFileError() != FileError::None;
    fileError = sound.GetFileError();
    if (target.m_incomplete != nullptr)
        *target.m_incomplete = readError;
    DumpItems(target.m_allLogs, m_console);
    // The shown list names items by their place in the full list, and pruning moves them: a list shown by a pass
    // during the load would name the wrong items, or none. The filter pass below fills it anew.
    target.m_shownLogs.clear();
    MergeLog(target.m_allLogs, m_console);
    view.SetFilterDefault();
    view.EnableCtrls(true);
    view.SetFileText(readError ? Text(Msg::ReadErrorMarked, {display}) : display);
    view.ShowWait(false);
    m_console.Write("------------------------------ END --------------------------------------------\n");
    if (readError)
        view.ShowMessage(Text(Msg::ReadError, {path}));
    return true;
}

std::string CLogLoader::DisplayText(const std::string& path)
{
    if (path.size() <= kDisplayMax)
        return path;
    return path.substr(0, kDisplayHead) + "..." + path.substr(path.size() - kDisplayTail);
}

std::string CLogLoader::CsvPathFor(const std::string& path)
{
    const std::size_t keep = path.size() >= 3 ? path.size() - 3 : 0;
    return path.substr(0, keep) + "csv";
}
