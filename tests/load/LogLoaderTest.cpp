#include "load/LogLoader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <iterator>

#include "decode/FrameReader.h"
#include "decode/RecordDecoder.h"
#include "audio/Sound.h"
#include "fileio/MemoryFileSystem.h"
#include "tests/load/LoadFixtures.h"
#include "tests/support/CaseName.h"

namespace {

const std::string kDumpStart = "\n----------------------------------\n";
const std::string kMergeBanner = "==================== merge ===========================\n";
const std::string kEndLine = "------------------------------ END --------------------------------------------\n";

// One window's worth of load state, with a view that records what the driver asked of it.
struct LoadRun {
    explicit LoadRun(CLogLoader::Probe probe = CLogLoader::Probe::MustExist, IFileSystem& files = IFileSystem::Native())
        : console(&trace), reader(console), decoder(console), view(all, shown, console),
          loader(reader, decoder, console, probe, files)
    {
    }
    bool Load(const std::string& path)
    {
        return loader.LoadLogFile(path, view, LoadTarget{wavPath, csvPath, all, shown, &incomplete, &seconds});
    }

    std::string trace;
    Console console;
    FrameReader reader{console};
    RecordDecoder decoder{console};
    std::string wavPath = "old.wav";
    std::string csvPath = "old.csv";
    LogList all = {LogItem()};
    LogIndexList shown = {0};
    bool incomplete = true;
    double seconds = -1.0;
    CRecordingView view;
    CLogLoader loader;
};

// What a fresh decoder makes of a start record and a term record at these positions.
LogItem Decoded(const StartRecord& start, const TermRecord& term, int64_t startPos, int64_t termPos)
{
    Console quiet;
    RecordDecoder decoder(quiet);
    LogItem item;
    uint8_t frame[64] = {};
    const std::vector<uint8_t> startFrame = EncodeStartFrame(start);
    std::copy(startFrame.begin(), startFrame.end(), frame);
    decoder.CnvLogData(frame, startPos, item);
    const std::vector<uint8_t> termFrame = EncodeTermFrame(term);
    std::copy(termFrame.begin(), termFrame.end(), frame);
    EXPECT_TRUE(decoder.CnvLogData(frame, termPos, item));
    return item;
}

// A transmission whose start frame ends at startPos and whose term frame ends length positions later.
struct Placed {
    StartRecord start;
    TermRecord term;
    int64_t startPos;
    int64_t length;
};

void Lay(CRecordingWriter& writer, const Placed& t)
{
    writer.AudioTo(t.startPos - static_cast<int64_t>(kStartFrameSize) + 1, AudioKind::Noise());
    writer.Transmission(t.start, t.term, t.length, AudioKind::Speech());
}

std::string DumpLine(const LogItem& item)
{
    std::string line;
    char cell[128];
    for (int f = 0; f < kLogFieldCount; ++f) {
        std::snprintf(cell, sizeof cell, f == LogInformation ? "%33s, " : "%10s, ", item[f].c_str());
        line += cell;
    }
    return line + "\n";
}

// ---- Loads that stop before the block loop ----------------------------------------------------------------------

struct RefusedCase {
    const char* name;
    CLogLoader::Probe probe;
    std::string (*make)(const TempDir& dir); // returns the path to load
    const char* message;                     // %s stands for the path
    bool existsAfter;
};

std::string Missing(const TempDir& dir)
{
    return dir.File("missing.wav");
}
std::string MissingFolder(const TempDir& dir)
{
    return dir.File("no-folder/x.wav");
}
std::string Folder(const TempDir& dir)
{
    return dir.Path();
}
std::string Fifo(const TempDir& dir)
{
#ifdef _WIN32
    // Windows has no FIFOs; its NUL device is the special file that must not hold the load there.
    (void)dir;
    return "NUL";
#else
    const std::string path = dir.File("pipe.wav");
    ::mkfifo(path.c_str(), 0600);
    return path;
#endif
}
std::string Bytes43(const TempDir& dir)
{
    const std::string path = dir.File("short.wav");
    WriteFileBytes(path, std::vector<uint8_t>(43, 'R'));
    return path;
}
std::string Samples(const TempDir& dir, int count)
{
    const std::string path = dir.File("few.wav");
    CRecordingWriter writer;
    writer.Signature();
    std::vector<int16_t> samples = writer.Samples();
    samples.resize(static_cast<std::size_t>(count));
    CRecordingWriter cut;
    cut.Raw(samples.data(), samples.size());
    WriteFileBytes(path, cut.FileBytes());
    return path;
}
std::string EmptyData(const TempDir& dir)
{
    const std::string path = dir.File("empty.wav");
    CRecordingWriter writer(path);
    writer.Finish();
    return path;
}

const RefusedCase kRefusedCases[] = {
    {"MissingMustExist_CreatesNothing", CLogLoader::Probe::MustExist, Missing, "can not open wav file", false},
    {"MissingCreateMissing_CreatesEmptyFile", CLogLoader::Probe::CreateMissing, Missing, "%s: can not open", true},
    {"MissingFolder", CLogLoader::Probe::CreateMissing, MissingFolder, "can not open wav file", false},
    {"FolderMustExist", CLogLoader::Probe::MustExist, Folder, "%s: can not open", true},
    {"FolderCreateMissing", CLogLoader::Probe::CreateMissing, Folder, "%s: can not open", true},
    {"FifoDoesNotHang", CLogLoader::Probe::MustExist, Fifo, "%s: can not open", true},
    {"ShorterThanHeader", CLogLoader::Probe::MustExist, Bytes43, "%s: can not open", true},
    {"NoSamples", CLogLoader::Probe::MustExist, EmptyData, "No data", true},
    {"63Samples", CLogLoader::Probe::MustExist, [](const TempDir& d) { return Samples(d, 63); }, "No data", true},
    // A data size of -1 byte counts 0 samples.
    {"DataSizeMinusOne", CLogLoader::Probe::MustExist,
     [](const TempDir& d) {
         const std::string path = d.File("m1.wav");
         WavHeaderOverride header;
         header.dataSize = 0xFFFFFFFFu;
         WriteRecording(
             path, [](CRecordingWriter& w) { w.Audio(1000); }, header);
         return path;
     },
     "No data", true},
};

class RefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTest, LoadLogFile_RefusedEarly_MessageOnlyAndStateKept)
{
    const RefusedCase& c = GetParam();
    TempDir dir;
    const std::string path = c.make(dir);
    LoadRun run(c.probe);
    const LogList oldAll = run.all;
    EXPECT_FALSE(run.Load(path));

    std::string message = c.message;
    if (const auto at = message.find("%s"); at != std::string::npos)
        message.replace(at, 2, path);
    EXPECT_EQ(run.view.m_calls, std::vector<std::string>{"message:" + message});
    // The current recording stays whole: its paths, like its lists, belong together.
    EXPECT_EQ(run.wavPath, "old.wav");
    EXPECT_EQ(run.csvPath, "old.csv");
    EXPECT_EQ(run.seconds, -1.0);
    EXPECT_EQ(run.all, oldAll);
    EXPECT_EQ(run.shown.size(), 1u);
    EXPECT_EQ(run.trace, "");
    // The Windows build's stand-in for a FIFO is the NUL device, which the file system does not list.
    if (path != "NUL") {
        EXPECT_EQ(std::filesystem::exists(path), c.existsAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(LogLoader, RefusedTest, testing::ValuesIn(kRefusedCases), CaseName());

TEST(LogLoader, LoadLogFile_CreateMissing_NewFileIsEmpty)
{
    TempDir dir;
    LoadRun run(CLogLoader::Probe::CreateMissing);
    run.Load(dir.File("new.wav"));
    EXPECT_EQ(std::filesystem::file_size(dir.File("new.wav")), 0u);
}

// ---- Signature ----------------------------------------------------------------------------------------------------

// Another recorder's file is refused before the current recording is touched, as a missing one is.
TEST(LogLoader, LoadLogFile_NoSignature_MessageOnlyCurrentRecordingKept)
{
    TempDir dir;
    const std::string path = dir.File("other.wav");
    CRecordingWriter writer(path);
    writer.Signature("OTHER RECORDER");
    writer.Audio(1000);
    ASSERT_TRUE(writer.Finish());

    LoadRun run;
    const LogList oldAll = run.all;
    EXPECT_FALSE(run.Load(path));
    EXPECT_EQ(run.view.m_calls, std::vector<std::string>{"message:Not VORKEN file"});
    EXPECT_EQ(run.all, oldAll);
    EXPECT_EQ(run.shown, LogIndexList{0});
    EXPECT_EQ(run.wavPath, "old.wav");
    EXPECT_EQ(run.csvPath, "old.csv");
    EXPECT_EQ(run.seconds, -1.0);
    EXPECT_TRUE(run.incomplete);
    EXPECT_TRUE(run.view.m_positions.empty());
    EXPECT_EQ(run.trace, "");
}

struct ShortSignatureCase {
    const char* name;
    std::string text; // spelled by the samples the file holds
    bool accepted;
};

const ShortSignatureCase kShortSignatureCases[] = {
    {"DeliveredSamplesHoldSignature", "VORKEN12", true},
    {"SignatureCutByEndOfFile", "XXVORKE", false},
    {"NothingDelivered", "", false},
};

class ShortSignatureTest : public testing::TestWithParam<ShortSignatureCase> {};

TEST_P(ShortSignatureTest, LoadLogFile_FileEndsInSignature_TextFromDeliveredSamplesOnly)
{
    // The header promises 1000 samples; the file holds only the text's samples.
    const ShortSignatureCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("cut.wav");
    CRecordingWriter writer;
    std::vector<int16_t> samples;
    for (const char ch : c.text)
        samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(ch) << 1));
    writer.Raw(samples.data(), samples.size());
    WavHeaderOverride header;
    header.dataSize = 2000;
    writer.OverrideHeader(header);
    ASSERT_TRUE(WriteFileBytes(path, writer.FileBytes()));

    LoadRun run;
    EXPECT_EQ(run.Load(path), c.accepted);
    if (c.accepted) {
        EXPECT_TRUE(run.all.empty());
        EXPECT_EQ(run.trace, kDumpStart + kMergeBanner + kEndLine);
    } else {
        EXPECT_NE(std::find(run.view.m_calls.begin(), run.view.m_calls.end(), "message:Not VORKEN file"),
                  run.view.m_calls.end());
    }
}

INSTANTIATE_TEST_SUITE_P(LogLoader, ShortSignatureTest, testing::ValuesIn(kShortSignatureCases), CaseName());

// ---- Whole loads --------------------------------------------------------------------------------------------------

TEST(LogLoader, LoadLogFile_Recording_ItemsCallsAndTrace)
{
    TempDir dir;
    const std::string path = dir.File("rec.wav");
    const Placed first{Start(kModeP25, 10), Term(56, P25Info(0x293)), 500, 40000};
    const Placed shortOne{Start(kModeDmr, 20), Term(30, DmrInfo(3)), 60000, 15000};
    const Placed last{Start(kModeDStar, 30), Term(120, DStarInfo("CQCQCQ  JE2KLM  /IC92 GOOD MORNING")), 100000, 25000};
    ASSERT_TRUE(WriteRecording(path, [&](CRecordingWriter& w) {
        Lay(w, first);
        Lay(w, shortOne);
        Lay(w, last);
        w.Audio(5000);
    }));

    LoadRun run;
    ASSERT_TRUE(run.Load(path));
    const LogItem a = Decoded(first.start, first.term, first.startPos, first.startPos + first.length);
    const LogItem b = Decoded(shortOne.start, shortOne.term, shortOne.startPos, shortOne.startPos + shortOne.length);
    const LogItem c = Decoded(last.start, last.term, last.startPos, last.startPos + last.length);
    EXPECT_EQ(run.all, (LogList{a, c}));
    EXPECT_EQ(run.shown, (LogIndexList{0, 1}));
    EXPECT_EQ(run.wavPath, path);
    EXPECT_EQ(run.csvPath, dir.File("rec.csv"));
    // The recording's length: every sample after the header, the signature's included.
    EXPECT_EQ(run.seconds, static_cast<double>((std::filesystem::file_size(path) - 44) / 2) / 19200.0);
    // The filter pass sees the pruned list.
    EXPECT_EQ(run.view.m_calls, (std::vector<std::string>{"wait:show", "ctrls:off", "clear", "filter:2", "ctrls:on",
                                                          "file:" + path, "wait:hide"}));

    std::string deleted = "delete:";
    for (int f = 0; f < kLogFieldCount; ++f)
        deleted += "[" + b[f] + "], ";
    EXPECT_EQ(run.trace,
              kDumpStart + DumpLine(a) + DumpLine(b) + DumpLine(c) + kMergeBanner + deleted + "\n" + kEndLine);
}

// A read that fails part way keeps what came before it, shows it, and says the list is incomplete; the caller learns
// it through the target. A recording that another program is writing is named as in use.
TEST(LogLoader, LoadLogFile_ReadErrorOrLock_KeepsWhatWasReadAndSaysWhy)
{
    TempDir dir;
    const std::string disk = dir.File("rec.wav");
    const Placed first{Start(kModeP25, 10), Term(56, P25Info(0x293)), 500, 40000};
    const Placed last{Start(kModeDStar, 30), Term(120, DStarInfo("CQCQCQ  JE2KLM  /IC92 GOOD MORNING")), 100000, 25000};
    ASSERT_TRUE(WriteRecording(disk, [&](CRecordingWriter& w) {
        Lay(w, first);
        Lay(w, last);
        w.Audio(5000);
    }));
    std::ifstream in(disk, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    MemoryFileSystem files;
    files.AddFile("rec.wav", bytes);
    MemoryFileSystem::Faults faults;
    faults.readErrorAt = 44 + 2 * (64 + 90000); // after the first transmission, before the last
    files.SetFaults("rec.wav", faults);
    LoadRun run(CLogLoader::Probe::MustExist, files);
    EXPECT_TRUE(run.Load("rec.wav"));
    EXPECT_TRUE(run.incomplete);
    EXPECT_EQ(run.all, (LogList{Decoded(first.start, first.term, first.startPos, first.startPos + first.length)}));
    EXPECT_EQ(run.shown, (LogIndexList{0}));
    EXPECT_EQ(run.view.m_calls,
              (std::vector<std::string>{"wait:show", "ctrls:off", "clear", "filter:1", "ctrls:on",
                                        "file:rec.wav (read error)", "wait:hide", "message:rec.wav: read error"}));

    files.SetFaults("rec.wav", {});
    LoadRun whole(CLogLoader::Probe::MustExist, files);
    EXPECT_TRUE(whole.Load("rec.wav"));
    EXPECT_FALSE(whole.incomplete);
    EXPECT_EQ(whole.all.size(), 2u);

    CSound writer(files);
    ASSERT_TRUE(writer.OpenWrite("rec.wav", 1, 16, 19200));
    LoadRun locked(CLogLoader::Probe::MustExist, files);
    EXPECT_FALSE(locked.Load("rec.wav"));
    EXPECT_EQ(locked.view.m_calls, (std::vector<std::string>{"message:rec.wav: in use by another program"}));
}

// Three transmissions spread over five blocks.
bool WriteFiveBlocks(const std::string& path)
{
    return WriteRecording(path, [&](CRecordingWriter& w) {
        Lay(w, {Start(kModeP25, 10), Term(56, P25Info(0x293)), 500, 40000});
        Lay(w, {Start(kModeDmr, 20), Term(30, DmrInfo(3)), 60000, 25000});
        Lay(w, {Start(kModeDStar, 30), Term(120, DStarInfo("CQCQCQ")), 100000, 25000});
        w.Audio(20000);
    });
}

TEST(LogLoader, LoadLogFile_NobodyCancels_AskedOncePerBlock)
{
    TempDir dir;
    const std::string path = dir.File("five.wav");
    ASSERT_TRUE(WriteFiveBlocks(path));
    LoadRun run;
    ASSERT_TRUE(run.Load(path));
    EXPECT_EQ(run.view.m_positions.size(), 5u);
    EXPECT_EQ(run.view.m_cancelAsks, 5);
    EXPECT_EQ(run.all.size(), 3u);
}

struct CancelCase {
    const char* name;
    int cancelAt; // the question that is answered yes
};

const CancelCase kCancelCases[] = {
    {"AfterFirstBlock", 1},
    {"AfterThirdBlock", 3},
    {"AfterLastBlock", 5},
};

class CancelTest : public testing::TestWithParam<CancelCase> {};

TEST_P(CancelTest, LoadLogFile_Cancelled_StopsBetweenBlocksListsEmptyNewPaths)
{
    const CancelCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("five.wav");
    ASSERT_TRUE(WriteFiveBlocks(path));
    LoadRun run;
    run.view.m_cancelAt = c.cancelAt;
    EXPECT_FALSE(run.Load(path));
    // Not one block more is read after the answer.
    EXPECT_EQ(run.view.m_positions.size(), static_cast<std::size_t>(c.cancelAt));
    EXPECT_EQ(run.view.m_cancelAsks, c.cancelAt);
    // The lists are emptied once more and the view told, the controls come back, the path line names the recording.
    EXPECT_EQ(run.view.m_calls, (std::vector<std::string>{"wait:show", "ctrls:off", "clear", "clear", "ctrls:on",
                                                          "file:" + path, "wait:hide"}));
    EXPECT_TRUE(run.all.empty());
    EXPECT_TRUE(run.shown.empty());
    EXPECT_EQ(run.wavPath, path);
    EXPECT_EQ(run.csvPath, dir.File("five.csv"));
    // No dump, no pruning, no END line.
    EXPECT_EQ(run.trace, "");
}

INSTANTIATE_TEST_SUITE_P(LogLoader, CancelTest, testing::ValuesIn(kCancelCases), CaseName());

TEST(LogLoader, LoadLogFile_Positions_CountFromFirstSampleAfterSignature)
{
    // 191 and 40320 sit next to a hundredth of a second: one sample more or less changes the Audio Start text.
    TempDir dir;
    const std::string path = dir.File("pos.wav");
    const Placed first{Start(kModeEj47), Term(10), 191, 20000};
    const Placed second{Start(kModeDpmr), Term(10), 40320, 20000};
    ASSERT_TRUE(WriteRecording(path, [&](CRecordingWriter& w) {
        Lay(w, first);
        Lay(w, second);
    }));

    LoadRun run;
    ASSERT_TRUE(run.Load(path));
    ASSERT_EQ(run.all.size(), 2u);
    EXPECT_EQ(run.all[0][LogAudioStart], "00:00:00:00");
    EXPECT_EQ(run.all[1][LogAudioStart], "00:00:02:10");
    EXPECT_EQ(run.all[0], Decoded(first.start, first.term, 191, 20191));
    EXPECT_EQ(run.all[1], Decoded(second.start, second.term, 40320, 60320));
}

struct SpreadCase {
    const char* name;
    int64_t firstByte; // position of the start frame's first byte
    int64_t gap;       // audio samples between the bytes of both frames
};

// Audio-only stretches are passed over in runs; a frame whose bytes straddle the edge of a run or of a block, or
// lie far apart, must come through whole and with the right positions.
const SpreadCase kSpreadCases[] = {
    {"AcrossRunEdge", 4096 - 7, 0}, {"AcrossBlockEdge", 32768 - 7, 0}, {"LastByteFirstOfBlock", 32768 - 14, 0},
    {"BytesFarApart", 100, 3000},   {"BytesOddlyApart", 4000, 61},
};

class SpreadTest : public testing::TestWithParam<SpreadCase> {};

TEST_P(SpreadTest, LoadLogFile_FrameBytesSpread_DecodedWithTheirPositions)
{
    const SpreadCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("spread.wav");
    const StartRecord start = Start(kModeDmr, 7);
    const TermRecord term = Term(77, DmrInfo(9));
    int64_t startPos = 0;
    int64_t termPos = 0;
    ASSERT_TRUE(WriteRecording(path, [&](CRecordingWriter& w) {
        w.AudioTo(c.firstByte, AudioKind::Tone(440.0));
        w.Frame(EncodeStartFrame(start), c.gap, AudioKind::Tone(440.0));
        startPos = w.LastDataPosition();
        w.AudioTo(startPos + 20000);
        w.Frame(EncodeTermFrame(term), c.gap);
        termPos = w.LastDataPosition();
        w.Audio(100);
    }));
    LoadRun run;
    ASSERT_TRUE(run.Load(path));
    EXPECT_EQ(run.all, LogList{Decoded(start, term, startPos, termPos)});
}

INSTANTIATE_TEST_SUITE_P(LogLoader, SpreadTest, testing::ValuesIn(kSpreadCases), CaseName());

TEST(LogLoader, LoadLogFile_FrameAtFirstDataSamples_Decoded)
{
    // The start frame begins with the first sample after the signature; its bytes are all data samples.
    TempDir dir;
    const std::string path = dir.File("first.wav");
    const Placed t{Start(kModeYaesu), Term(1, YaesuInfo(true)), 16, 19300};
    ASSERT_TRUE(WriteRecording(path, [&](CRecordingWriter& w) { Lay(w, t); }));
    LoadRun run;
    ASSERT_TRUE(run.Load(path));
    EXPECT_EQ(run.all, LogList{Decoded(t.start, t.term, 16, 19316)});
}

TEST(LogLoader, LoadLogFile_ShortTermFrame_DecoderReadsSignatureTextBehindIt)
{
    // The decoder reads a term record's fixed offsets whatever the frame's length: behind a 6-byte "DD" frame and the
    // 16-byte start frame before it lies the signature text, which the frame buffer held first. Level 120 makes the
    // checksum 01 01, which reads as sub-mode NFM with a CTCSS text that runs from offset 6 to the first zero.
    const std::string signature = "VORKEN RECORDER1TAIL";
    StartRecord start = Start(kModeAnalog, 30);
    start.hour = 10;
    start.minute = 20;
    const std::vector<uint8_t> startFrame = EncodeStartFrame(start);
    const std::vector<uint8_t> termFrame = EncodeFrame('D', {120});
    ASSERT_EQ(termFrame, (std::vector<uint8_t>{'D', 'D', 1, 120, 1, 1}));

    TempDir dir;
    const std::string path = dir.File("short-term.wav");
    CRecordingWriter writer(path);
    writer.Signature(signature);
    writer.AudioTo(100);
    writer.Frame(startFrame);
    const int64_t startPos = writer.LastDataPosition();
    writer.AudioTo(startPos + 20000);
    writer.Frame(termFrame);
    const int64_t termPos = writer.LastDataPosition();
    ASSERT_TRUE(writer.Finish());

    uint8_t buffer[1024] = {};
    std::copy(signature.begin(), signature.end(), buffer);
    Console quiet;
    RecordDecoder decoder(quiet);
    LogItem expected;
    std::copy(startFrame.begin(), startFrame.end(), buffer);
    decoder.CnvLogData(buffer, startPos, expected);
    std::copy(termFrame.begin(), termFrame.end(), buffer);
    ASSERT_TRUE(decoder.CnvLogData(buffer, termPos, expected));
    ASSERT_EQ(expected[LogInformation].substr(expected[LogInformation].size() - 4), "TAIL");

    LoadRun run;
    ASSERT_TRUE(run.Load(path));
    EXPECT_EQ(run.all, LogList{expected});
}

struct ProgressCase {
    const char* name;
    int64_t audio;    // samples after the signature that the header counts
    int64_t trailing; // samples after the data chunk
    int expectedLast; // the last percentage shown
};

// The block loop asks for the header's count after the signature took 64 samples, so only a file with at least
// 64 samples behind its data reaches 100.
const ProgressCase kProgressCases[] = {
    {"DataOnly_StopsShortOf100", 100000 - 64, 0, 99},
    {"SixtyFourBehindData_Reaches100", 100000 - 64, 64, 100},
    {"ManyBehindData_ReadOnlyAsFarAsCounted", 100000 - 64, 5000, 100},
    {"OneBlock", 1000, 0, 93},
};

class ProgressTest : public testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressTest, LoadLogFile_Progress_RisesPerBlockToShareRead)
{
    const ProgressCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("p.wav");
    WavHeaderOverride header;
    header.dataSize = static_cast<uint32_t>((64 + c.audio) * 2);
    ASSERT_TRUE(WriteRecording(
        path, [&](CRecordingWriter& w) { w.Audio(c.audio + c.trailing); }, header));

    LoadRun run;
    ASSERT_TRUE(run.Load(path));
    const auto& pos = run.view.m_positions;
    const int64_t count = 64 + c.audio;
    const std::size_t blocks = static_cast<std::size_t>((std::min(count, c.audio + c.trailing) + 32767) / 32768);
    ASSERT_EQ(pos.size(), blocks);
    EXPECT_TRUE(std::is_sorted(pos.begin(), pos.end()));
    EXPECT_EQ(pos.back(), c.expectedLast);
    // Pumped after every block and from time to time within one, never per sample.
    EXPECT_GE(run.view.m_pumps, static_cast<int>(blocks));
    EXPECT_LE(run.view.m_pumps, static_cast<int>(blocks + count / 4096 + 1));
    EXPECT_EQ(run.trace.substr(run.trace.size() - kEndLine.size()), kEndLine);
}

INSTANTIATE_TEST_SUITE_P(LogLoader, ProgressTest, testing::ValuesIn(kProgressCases), CaseName());

struct LyingHeaderCase {
    const char* name;
    uint32_t dataSize;
    int expectedLast; // the last percentage shown
};

// The block loop ends at the end of the file, not at the count the header gives. A count the header gives as a
// positive 32-bit size is the measure of the progress, however far beyond the file; a size over 2 GiB (its top bit
// set) is no count at all, and the progress follows the file's own size to 100 %.
const LyingHeaderCase kLyingHeaderCases[] = {
    {"CountBeyondFile", 0x7FFFFFF0u, 0},
    {"TopBitSet_HugeUnsignedCount", 0x80000000u, 100},
    {"MinusTwoBytes_CountOfMinusOne", 0xFFFFFFFEu, 100},
};

class LyingHeaderTest : public testing::TestWithParam<LyingHeaderCase> {};

TEST_P(LyingHeaderTest, LoadLogFile_HeaderCountPastFileEnd_EndsAtEmptyReadAndFinishes)
{
    TempDir dir;
    const std::string path = dir.File("lie.wav");
    const Placed t{Start(kModeDmr), Term(40, DmrInfo(1)), 300, 30000};
    WavHeaderOverride header;
    header.dataSize = GetParam().dataSize;
    ASSERT_TRUE(WriteRecording(
        path,
        [&](CRecordingWriter& w) {
            Lay(w, t);
            w.Audio(100);
        },
        header));

    LoadRun run;
    ASSERT_TRUE(run.Load(path));
    EXPECT_EQ(run.all, LogList{Decoded(t.start, t.term, 300, 30300)});
    for (const int p : run.view.m_positions)
        EXPECT_TRUE(p >= 0 && p <= 100) << p;
    EXPECT_TRUE(std::is_sorted(run.view.m_positions.begin(), run.view.m_positions.end()));
    ASSERT_FALSE(run.view.m_positions.empty());
    EXPECT_EQ(run.view.m_positions.back(), GetParam().expectedLast);
    EXPECT_EQ(run.trace.substr(run.trace.size() - kEndLine.size()), kEndLine);
    // The length is what the file holds, whatever the header claims.
    EXPECT_EQ(run.seconds, static_cast<double>((std::filesystem::file_size(path) - 44) / 2) / 19200.0);
}

INSTANTIATE_TEST_SUITE_P(LogLoader, LyingHeaderTest, testing::ValuesIn(kLyingHeaderCases), CaseName());

TEST(LogLoader, LoadLogFile_NoItems_DumpHasNoLinesListsEmpty)
{
    TempDir dir;
    const std::string path = dir.File("quiet.wav");
    ASSERT_TRUE(WriteRecording(path, [](CRecordingWriter& w) { w.Audio(5000, AudioKind::Noise()); }));
    LoadRun run;
    ASSERT_TRUE(run.Load(path));
    EXPECT_TRUE(run.all.empty());
    EXPECT_TRUE(run.shown.empty());
    EXPECT_EQ(run.trace, kDumpStart + kMergeBanner + kEndLine);
}

// ---- Between loads ------------------------------------------------------------------------------------------------

TEST(LogLoader, LoadLogFile_SecondLoad_StartsReaderAndDecoderAfresh)
{
    // The first recording ends with a start record still waiting for its term and half a frame; the second begins
    // with a term record. A fresh start must refuse that term and keep the frame reader from eating the second
    // recording's first bytes.
    TempDir dir;
    const std::string first = dir.File("first.wav");
    const std::string second = dir.File("second.wav");
    ASSERT_TRUE(WriteRecording(first, [](CRecordingWriter& w) {
        w.Audio(200);
        w.Frame(EncodeStartFrame(Start(kModeAnalog)));
        w.Audio(300);
        std::vector<uint8_t> half = EncodeStartFrame(Start(kModeAnalog));
        half.resize(6);
        w.Frame(half);
    }));
    const Placed t{Start(kModeP25, 5), Term(70, P25Info(0x1a5)), 2000, 21000};
    ASSERT_TRUE(WriteRecording(second, [&](CRecordingWriter& w) {
        w.Audio(10);
        w.Frame(EncodeTermFrame(Term(99, AnalogInfo(1))));
        Lay(w, t);
    }));

    LoadRun fresh;
    ASSERT_TRUE(fresh.Load(second));

    LoadRun run;
    ASSERT_TRUE(run.Load(first));
    EXPECT_TRUE(run.all.empty());
    run.trace.clear();
    run.view.m_calls.clear();
    ASSERT_TRUE(run.Load(second));
    EXPECT_EQ(run.all, LogList{Decoded(t.start, t.term, 2000, 23000)});
    EXPECT_EQ(run.all, fresh.all);
    EXPECT_EQ(run.trace, fresh.trace);
    EXPECT_NE(run.trace.find("CnvLogData: start header error\n"), std::string::npos) << run.trace;
}

TEST(LogLoader, LoadLogFile_Reload_ReplacesItems)
{
    TempDir dir;
    const std::string path = dir.File("again.wav");
    const Placed t{Start(kModeDmr), Term(40, DmrInfo(2)), 1000, 20000};
    ASSERT_TRUE(WriteRecording(path, [&](CRecordingWriter& w) { Lay(w, t); }));
    LoadRun run;
    ASSERT_TRUE(run.Load(path));
    ASSERT_TRUE(run.Load(path));
    EXPECT_EQ(run.all.size(), 1u);
    EXPECT_EQ(run.shown.size(), 1u);
}

// ---- Paths --------------------------------------------------------------------------------------------------------

TEST(LogLoader, LoadLogFile_LongPathAndUpperCaseExtension)
{
    TempDir dir;
    for (const std::size_t length : {80u, 81u}) {
        std::string path = dir.File("");
        ASSERT_LT(path.size() + 4, length) << "temporary folder path too long for this test";
        path += std::string(length - path.size() - 4, 'n') + ".WAV";
        ASSERT_TRUE(WriteRecording(path, [](CRecordingWriter& w) { w.Audio(100); }));
        LoadRun run;
        ASSERT_TRUE(run.Load(path));
        const std::string shown = length == 80 ? path : path.substr(0, 45) + "..." + path.substr(path.size() - 13);
        EXPECT_NE(std::find(run.view.m_calls.begin(), run.view.m_calls.end(), "file:" + shown), run.view.m_calls.end())
            << length;
        EXPECT_EQ(run.csvPath, path.substr(0, path.size() - 3) + "csv");
        EXPECT_EQ(run.csvPath.substr(run.csvPath.size() - 4), ".csv");
    }
}

struct PathCase {
    const char* name;
    std::string path;
    std::string display;
    std::string csv;
};

const std::string k81 = "/" + std::string(44, 'a') + "X" + std::string(22, 'b') + "Y" + std::string(12, 'c');

const PathCase kPathCases[] = {
    {"Empty", "", "", "csv"},
    {"TwoCharacters", "ab", "ab", "csv"},
    {"ThreeCharacters", "wav", "wav", "csv"},
    {"UpperCaseWav", "/r/x.WAV", "/r/x.WAV", "/r/x.csv"},
    {"NoExtension", "/r/record", "/r/record", "/r/reccsv"},
    {"Exactly80", std::string(80, 'p'), std::string(80, 'p'), std::string(77, 'p') + "csv"},
    {"Over80", k81, k81.substr(0, 45) + "..." + k81.substr(68), k81.substr(0, 78) + "csv"},
};

class PathTest : public testing::TestWithParam<PathCase> {};

TEST_P(PathTest, DisplayTextAndCsvPath_CountBytes)
{
    EXPECT_EQ(CLogLoader::DisplayText(GetParam().path), GetParam().display);
    EXPECT_EQ(CLogLoader::CsvPathFor(GetParam().path), GetParam().csv);
}

INSTANTIATE_TEST_SUITE_P(LogLoader, PathTest, testing::ValuesIn(kPathCases), CaseName());

} // namespace
