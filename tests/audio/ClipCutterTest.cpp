/*
 * Tests CutWav, which copies the span from start to start plus length seconds of a WAV recording
 * into a mono 16-bit clip and reports each failure through a message callback. Recordings are
 * built byte by byte from a RecordingShape, so headers a receiver never writes can be tried. The
 * parameterized cases compare every clip byte for byte with ReferenceCut, which reads forward with
 * CSound. The failure tables check for one message per run in English and Japanese, and that the
 * recording never changes. On a MemoryFileSystem with injected read errors, full disks, open
 * holders and links, they also check that no cut clip or temporary file is left behind and that an
 * earlier clip survives a failed cut.
 */
#include "audio/ClipCutter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "audio/Sound.h"
#include "fileio/MemoryFileSystem.h"
#include "decode/ClipStart.h"
#include "decode/TextNumber.h"
#include "tests/support/CaseName.h"
#include "tests/support/LanguageScope.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A recording's header fields, so that a test can write the odd ones a receiver never would.
struct RecordingShape {
    int samples = 100000; // 16-bit values in the file after the header
    uint16_t channels = 1;
    uint16_t bits = 16;
    uint16_t blockAlign = 2;
    uint32_t rate = 8000;
    int headerSamples = -1; // what the data size field claims; -1: the truth
    // Adds one byte after the samples: half a sample, which a reader must drop.
    bool oddTrailingByte = false;
};

// Every sample differs from its neighbours, so a clip taken one sample off shows.
int16_t SampleAt(int index)
{
    // Multiplies index by 7919, adds 13 and wraps the result to 16 bits: sample 0 is 13 and sample
    // 1 is 7932.
    return static_cast<int16_t>(static_cast<uint16_t>(index * 7919u + 13u));
}

// Appends value little-endian in width bytes: 0x1234 in 2 bytes gives 34 12.
void PutLe(std::vector<uint8_t>& bytes, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Writes the plain 44-byte header and then the samples as 16-bit values, whatever the channel and
// bit fields say, so the Format shapes differ from the default only in the header. The RIFF size
// is the data bytes plus 36, the header that follows that field: 100000 samples give 200000 data
// bytes and a 200044-byte file.
std::vector<uint8_t> RecordingBytes(const RecordingShape& shape)
{
    const uint32_t dataBytes =
        static_cast<uint32_t>(2 * (shape.headerSamples >= 0 ? shape.headerSamples : shape.samples));
    std::vector<uint8_t> bytes;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    PutLe(bytes, dataBytes + 36, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(bytes, 16, 4);
    PutLe(bytes, 1, 2);
    PutLe(bytes, shape.channels, 2);
    PutLe(bytes, shape.rate, 4);
    // The byte rate is the rate times the block align: 8000 times 2 gives 16000.
    PutLe(bytes, shape.rate * shape.blockAlign, 4);
    PutLe(bytes, shape.blockAlign, 2);
    PutLe(bytes, shape.bits, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    PutLe(bytes, dataBytes, 4);
    for (int i = 0; i < shape.samples; ++i)
        PutLe(bytes, static_cast<uint16_t>(SampleAt(i)), 2);
    if (shape.oddTrailingByte)
        bytes.push_back(0xA5);
    return bytes;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Truncates, so a longer file already at path leaves no tail.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Gives the whole file; a file that cannot be opened gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// rate x seconds as the cutter must count it: truncated toward zero, nothing for negative or NaN, the largest
// 32-bit count for anything beyond.
uint32_t ExpectedCount(uint32_t rate, double seconds)
{
    // For example, 8000 Hz at 3.25 s gives 26000 samples, and 19200 Hz at 1.5 s gives 28800.
    const double samples = rate * seconds;
    if (std::isnan(samples) || samples <= 0)
        return 0;
    if (samples >= 4294967296.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(samples);
}

// The cut as the receiver's own software made it: the samples before the span are read and dropped block by block,
// then the span is copied block by block, whatever each read returns.
void ReferenceCut(const std::string& source, const std::string& clip, double start, double length)
{
    CSound iwav;
    CSound owav;
    int ch = 0;
    int bit = 0;
    int smpl = 0;
    int64_t size = 0;
    ASSERT_TRUE(iwav.OpenRead(source, ch, bit, smpl, size));
    ASSERT_TRUE(owav.OpenWrite(clip, 1, 16, smpl));
    std::vector<int16_t> data(0x8000);
    // Skipped samples go in blocks of 0x8000 and are dropped, so a skip past the end only makes
    // the reads return less.
    for (uint32_t n = ExpectedCount(static_cast<uint32_t>(smpl), start); n > 0;) {
        const uint32_t k = n < 0x8000u ? n : 0x8000u;
        iwav.ReadMono(data.data(), static_cast<int>(k));
        n -= k;
    }
    // n falls by the block asked for, not by what was read, so at the end of the file the loop
    // still ends and the clip is just shorter. RunsPastEnd skips 96000 of 100000 samples, asks for
    // 8000 and writes 4000.
    for (uint32_t n = ExpectedCount(static_cast<uint32_t>(smpl), length); n > 0;) {
        const uint32_t k = n < 0x8000u ? n : 0x8000u;
        const int got = iwav.ReadMono(data.data(), static_cast<int>(k));
        owav.WriteMono(data.data(), got);
        n -= k;
    }
}

struct CutCase {
    const char* name;
    RecordingShape shape;
    double start;
    double length;
    // The clip's expected length in samples.
    int clipSamples;
};

// Shape, OddTail, HeaderClaims and Format each give the default shape with only their own fields
// changed.
RecordingShape Shape(int samples)
{
    RecordingShape shape;
    shape.samples = samples;
    return shape;
}

RecordingShape OddTail()
{
    RecordingShape shape;
    shape.oddTrailingByte = true;
    return shape;
}

RecordingShape HeaderClaims(int headerSamples)
{
    RecordingShape shape;
    shape.headerSamples = headerSamples;
    return shape;
}

RecordingShape Format(uint16_t channels, uint16_t bits, uint16_t blockAlign)
{
    RecordingShape shape;
    shape.channels = channels;
    shape.bits = bits;
    shape.blockAlign = blockAlign;
    return shape;
}

// 8000 Hz recordings of 100000 samples unless a case says otherwise: one second is 8000 samples.
const CutCase kCases[] = {
    {"AtStart", Shape(100000), 0.0, 1.0, 8000},
    {"InMiddle", Shape(100000), 3.25, 0.5, 4000},
    {"AcrossTwoBlocks", Shape(100000), 1.0, 5.0, 40000},
    {"RunsPastEnd", Shape(100000), 12.0, 1.0, 4000},
    {"StartsAtEnd", Shape(100000), 12.5, 1.0, 0},
    {"StartsPastEnd", Shape(100000), 13.0, 1.0, 0},
    {"StartsFarPastEnd", Shape(100000), 500000.0, 1.0, 0},
    {"ZeroLength", Shape(100000), 2.0, 0.0, 0},
    {"EmptyRecording", Shape(0), 0.0, 1.0, 0},
    {"OddTrailingByteDropped", OddTail(), 12.0, 1.0, 4000},
    {"OddTrailingByteAfterSkip", OddTail(), 12.5, 1.0, 0},
    {"SamplesAfterDataChunkCount", HeaderClaims(50000), 6.0, 1.0, 8000},
    {"SkipPastDataChunkSize", HeaderClaims(50000), 7.0, 1.0, 8000},
    {"StereoGivesEmptyClip", Format(2, 16, 4), 1.0, 1.0, 0},
    {"EightBitGivesEmptyClip", Format(1, 8, 1), 1.0, 1.0, 0},
    {"WideBlockAlignSkipsWholeBlocks", Format(1, 16, 4), 1.0, 1.0, 8000},
    {"NegativeStartCountsFromStart", Shape(100000), -3.0, 1.0, 8000},
    {"NaNStartCountsFromStart", Shape(100000), std::nan(""), 0.5, 4000},
    {"NaNLengthGivesEmptyClip", Shape(100000), 1.0, std::nan(""), 0},
    {"NegativeLengthGivesEmptyClip", Shape(100000), 1.0, -1.0, 0},
    {"HugeLengthStopsAtEnd", Shape(100000), 10.0, 1e300, 20000},
};

class CutWavTest : public ::testing::TestWithParam<CutCase> {};

// Expected lengths follow the bytes in the file, not the header's data size. HeaderClaims(50000)
// at 7.0 s skips 56000 samples, past the claimed 50000, and still copies 8000 of the 100000
// present. StartsAtEnd skips 12.5 times 8000 samples, which is all 100000, and gets none.
TEST_P(CutWavTest, ClipMatchesForwardReading)
{
    const CutCase& c = GetParam();
    TempDir dir;
    const std::string source = dir.File("recording.wav");
    const std::string clip = dir.File("out.wav");
    const std::string reference = dir.File("reference.wav");
    const std::vector<uint8_t> recording = RecordingBytes(c.shape);
    WriteFile(source, recording);
    // A longer clip from before must not leave its tail behind.
    WriteFile(clip, std::vector<uint8_t>(300000, 0x5A));

    std::vector<std::string> messages;
    // Every case here must succeed without any message, even the cases that give an empty clip.
    ASSERT_TRUE(CutWav(source, clip, c.start, c.length, [&](const std::string& text) { messages.push_back(text); }));
    EXPECT_TRUE(messages.empty());
    ReferenceCut(source, reference, c.start, c.length);

    const std::vector<uint8_t> got = ReadFile(clip);
    const std::vector<uint8_t> want = ReadFile(reference);
    // The clip is 44 header bytes plus 2 bytes per sample: 4000 samples make 8044 bytes.
    ASSERT_EQ(got.size(), 44u + 2u * static_cast<size_t>(c.clipSamples));
    EXPECT_TRUE(got == want) << "the clip differs from the forward-reading cut";
    EXPECT_EQ(ReadFile(source), recording) << "the recording changed";

    int ch = 0, bit = 0, smpl = 0;
    int64_t size = -1;
    CSound check;
    ASSERT_TRUE(check.OpenRead(clip, ch, bit, smpl, size));
    EXPECT_EQ(ch, 1);
    EXPECT_EQ(bit, 16);
    EXPECT_EQ(static_cast<uint32_t>(smpl), c.shape.rate);
    // OpenRead's size is compared here as the sample count of the mono 16-bit clip.
    EXPECT_EQ(size, c.clipSamples);
}

INSTANTIATE_TEST_SUITE_P(CutWav, CutWavTest, ::testing::ValuesIn(kCases), CaseName());

// The first clip sample is the recording's sample at rate x start, seen in the samples themselves, not only
// against the reference.
TEST(CutWav, CutWav_SpanInMiddle_StartsAtTheRightSample)
{
    TempDir dir;
    const std::string source = dir.File("recording.wav");
    const std::string clip = dir.File("out.wav");
    WriteFile(source, RecordingBytes(Shape(100000)));
    // At 8000 Hz, 3.25 s starts at sample 26000. The 5 s span is 40000 samples and ends at 66000,
    // inside the 100000 present.
    ASSERT_TRUE(CutWav(source, clip, 3.25, 5.0, nullptr));

    CSound in;
    int ch = 0, bit = 0, smpl = 0;
    int64_t size = 0;
    ASSERT_TRUE(in.OpenRead(clip, ch, bit, smpl, size));
    std::vector<int16_t> samples(40000);
    ASSERT_EQ(in.ReadMono(samples.data(), 40000), 40000);
    for (int i = 0; i < 40000; ++i)
        ASSERT_EQ(samples[i], SampleAt(26000 + i)) << "clip sample " << i;
}

// The dialog's own texts: Audio Start "00:00:10:25" and Audio Length "  1.500" on a 19200 Hz recording.
TEST(CutWav, CutWav_ItemTimesAt19200_SkipsAndCopiesTheItemsSpan)
{
    TempDir dir;
    const std::string source = dir.File("recording.wav");
    const std::string clip = dir.File("out.wav");
    RecordingShape shape;
    shape.rate = 19200;
    // Twelve seconds, or 230400 samples, is enough for the item's span.
    shape.samples = 19200 * 12;
    WriteFile(source, RecordingBytes(shape));

    ASSERT_TRUE(CutWav(source, clip, AudioStartSeconds("00:00:10:25"), ReadNumber("  1.500"), nullptr));
    CSound in;
    int ch = 0, bit = 0, smpl = 0;
    int64_t size = 0;
    ASSERT_TRUE(in.OpenRead(clip, ch, bit, smpl, size));
    EXPECT_EQ(smpl, 19200);
    ASSERT_EQ(size, 28800);
    int16_t first = 0;
    ASSERT_EQ(in.ReadMono(&first, 1), 1);
    // Sample 196800 is 10.25 s at 19200 Hz, the start the test expects from the audio-start text.
    EXPECT_EQ(first, SampleAt(196800));
}

// Which part of the setup each failure case breaks.
enum class Broken { MissingRecording, RecordingWithoutHeader, ClipFolderMissing, ClipIsTheRecording };

struct FailureCase {
    const char* name;
    Broken broken;
    // Whether the message names the clip path rather than the recording.
    bool messageNamesClip;
    // The message in each language, %s standing for the path it names. The Japanese text of a file that cannot be
    // opened is the receiver program's own and names no reason.
    const char* english;
    const char* japanese;
};

const FailureCase kFailures[] = {
    {"MissingRecording_NamesTheRecording", Broken::MissingRecording, false,
     "Can not open %s: No such file or directory", "%s:ファイルが開けません"},
    {"RecordingWithoutHeader_NamesTheRecordingAndWhy", Broken::RecordingWithoutHeader, false,
     "Can not open %s: no usable WAV header", "%s:ファイルが開けません"},
    {"ClipFolderMissing_NamesTheClipAndWhy", Broken::ClipFolderMissing, true,
     "%s: can not write: No such file or directory",
     "%s: 書き込めません: そのようなファイルやディレクトリはありません"},
    {"ClipIsTheRecording_NamesTheClipAndKeepsTheRecording", Broken::ClipIsTheRecording, true,
     "Can not open %s: it is the recording the clip is cut from", "%s:ファイルが開けません"},
};

class CutWavFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CutWavFailureTest, ReportsOnceInTheLanguageAndReturnsFalse)
{
    const FailureCase& c = GetParam();
    for (const Language language : {Language::English, Language::Japanese}) {
        SCOPED_TRACE(LanguageCode(language));
        // LanguageScope switches the language of the messages for this round, and each round gets
        // its own folder.
        const LanguageScope scope(language);
        TempDir dir;
        std::string source = dir.File("recording.wav");
        std::string clip = dir.File("out.wav");
        const std::vector<uint8_t> recording =
            c.broken == Broken::RecordingWithoutHeader ? std::vector<uint8_t>(20, 'R') : RecordingBytes(Shape(20000));
        if (c.broken != Broken::MissingRecording)
            WriteFile(source, recording);
        if (c.broken == Broken::MissingRecording)
            source = dir.File("nowhere.wav");
        if (c.broken == Broken::ClipFolderMissing)
            clip = dir.File("no-such-folder/out.wav");
        if (c.broken == Broken::ClipIsTheRecording)
            clip = dir.File("./recording.wav");

        std::vector<std::string> messages;
        EXPECT_FALSE(CutWav(source, clip, 0.5, 1.0, [&](const std::string& text) { messages.push_back(text); }));
        ASSERT_EQ(messages.size(), 1u);
        std::string expected = language == Language::Japanese ? c.japanese : c.english;
        // The first %s becomes the clip's path or the recording's path, as the case says.
        expected.replace(expected.find("%s"), 2, c.messageNamesClip ? clip : source);
        EXPECT_EQ(messages[0], expected);

        // With no recording there is nothing left to compare.
        if (c.broken == Broken::MissingRecording) {
            EXPECT_FALSE(fs::exists(clip)) << "no clip is made without a recording";
            continue;
        }
        // The recording stays as written, also when the clip path names it.
        EXPECT_EQ(ReadFile(source), recording) << "the recording changed";
    }
}

INSTANTIATE_TEST_SUITE_P(CutWav, CutWavFailureTest, ::testing::ValuesIn(kFailures), CaseName());

// A cut that cannot be finished is a failure with one message, and no clip is left that looks whole. Runs on files in
// memory: the recording 20000 samples at 8000 Hz, the cut 0.5 s to 1.5 s (bytes 8044 to 24044).
struct CutFailureCase {
    const char* name;
    std::function<void(MemoryFileSystem&, CSound& holder)> setup;
    std::string message;
    // Whether out.wav exists after the failed cut.
    bool clipRemains;
};

const CutFailureCase kCutFailures[] = {
    {"ReadErrorInTheSpan_NoClipLeft",
     [](MemoryFileSystem& f, CSound&) {
         MemoryFileSystem::Faults faults;
         // Byte 16000 lies inside the span, so the read fails after copying has begun.
         faults.readErrorAt = 16000;
         f.SetFaults("rec.wav", faults);
     },
     "rec.wav: read error", false},
    {"DiskFullMidClip_NoClipLeft", [](MemoryFileSystem& f, CSound&) { f.SetSpaceLeft(5000); },
     "out.wav: can not write: No space left on device", false},
    {"ClipReadByAnotherOpener_InUse",
     [](MemoryFileSystem& f, CSound& holder) {
         // out.wav already holds an empty recording, which holder keeps open for reading, so it is
         // expected to still exist after the refusal.
         const std::vector<uint8_t> empty = RecordingBytes(Shape(0));
         f.AddFile("out.wav", std::string(empty.begin(), empty.end()));
         int ch, bit, smpl;
         int64_t size;
         ASSERT_TRUE(holder.OpenRead("out.wav", ch, bit, smpl, size));
     },
     "out.wav: in use by another program", true},
    {"RecordingBeingWritten_InUse",
     [](MemoryFileSystem&, CSound& holder) { ASSERT_TRUE(holder.OpenWrite("rec.wav", 1, 16, 8000)); },
     "rec.wav: in use by another program", false},
};

class CutWavFileFailureTest : public ::testing::TestWithParam<CutFailureCase> {};

TEST_P(CutWavFileFailureTest, ReportsOnceAndLeavesNoCutClip)
{
    const CutFailureCase& c = GetParam();
    MemoryFileSystem files;
    const std::vector<uint8_t> recording = RecordingBytes(Shape(20000));
    files.AddFile("rec.wav", std::string(recording.begin(), recording.end()));
    // holder works on the same memory files, so CutWav sees its open file; the file stays open
    // until the test ends.
    CSound holder(files);
    c.setup(files, holder);
    std::vector<std::string> messages;
    EXPECT_FALSE(CutWav(
        "rec.wav", "out.wav", 0.5, 1.0, [&](const std::string& text) { messages.push_back(text); }, files));
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    EXPECT_EQ(files.Exists("out.wav"), c.clipRemains);
}

INSTANTIATE_TEST_SUITE_P(CutWav, CutWavFileFailureTest, ::testing::ValuesIn(kCutFailures), CaseName());

// A clip goes to a new file that takes the clip's name only when whole: what was at that name before stays whole
// when the cut fails, and a symbolic link there is replaced itself, never written through. Files in memory, the same
// cut as above; "OLD" at out.wav stands for the clip of an earlier run.
struct OldClipCase {
    const char* name;
    std::function<void(MemoryFileSystem&)> setup;
    std::string message; // empty: the cut succeeds
    // check gets the clip that a cut with no setup made, to compare with what is left under the
    // names.
    std::function<void(MemoryFileSystem&, const std::string& clip)> check;
};

void OldClip(MemoryFileSystem& f)
{
    f.AddFile("out.wav", "OLD");
}

const OldClipCase kOldClipCases[] = {
    {"DiskFull_OldClipKept",
     [](MemoryFileSystem& f) {
         OldClip(f);
         // With 5000 bytes of space, the write stops before the 16044-byte clip fits.
         f.SetSpaceLeft(5000);
     },
     "out.wav: can not write: No space left on device",
     [](MemoryFileSystem& f, const std::string&) { EXPECT_EQ(f.Contents("out.wav"), "OLD"); }},
    {"ReadError_OldClipKept",
     [](MemoryFileSystem& f) {
         OldClip(f);
         MemoryFileSystem::Faults faults;
         faults.readErrorAt = 16000;
         f.SetFaults("rec.wav", faults);
     },
     "rec.wav: read error", [](MemoryFileSystem& f, const std::string&) { EXPECT_EQ(f.Contents("out.wav"), "OLD"); }},
    {"FlushFails_OldClipKept",
     [](MemoryFileSystem& f) {
         OldClip(f);
         MemoryFileSystem::Faults faults;
         faults.failFlush = true;
         f.SetTempFaults(faults);
     },
     "out.wav: can not write: Input/output error",
     [](MemoryFileSystem& f, const std::string&) { EXPECT_EQ(f.Contents("out.wav"), "OLD"); }},
    {"LinkToAFileElsewhere_LinkReplacedTargetUntouched",
     [](MemoryFileSystem& f) {
         f.AddFile("theirs/keep.wav", "THEIRS");
         // out.wav is a symbolic link to a file in another folder. The new clip must replace the
         // link itself, so out.wav ends up a regular file.
         f.AddLink("out.wav", "theirs/keep.wav");
     },
     "",
     [](MemoryFileSystem& f, const std::string& clip) {
         EXPECT_EQ(f.Contents("theirs/keep.wav"), "THEIRS");
         EXPECT_EQ(f.Stat("out.wav", false).kind, PathKind::Regular);
         EXPECT_EQ(f.Contents("out.wav"), clip);
     }},
    {"DanglingLink_NoFileMadeElsewhere",
     [](MemoryFileSystem& f) {
         f.AddDir("theirs");
         // The link's target does not exist yet, and the cut must not create it.
         f.AddLink("out.wav", "theirs/new.wav");
     },
     "",
     [](MemoryFileSystem& f, const std::string& clip) {
         EXPECT_FALSE(f.Exists("theirs/new.wav"));
         EXPECT_EQ(f.Contents("out.wav"), clip);
     }},
    {"LinkInAFolderThatTakesNoNewFile_RefusedTargetUntouched",
     [](MemoryFileSystem& f) {
         // This is a link to theirs.wav where no new file can be made beside out.wav: the cut is
         // refused and the link target keeps its bytes.
         f.AddFile("theirs.wav", "THEIRS");
         f.AddLink("out.wav", "theirs.wav");
         f.SetMode("", 0555);
     },
     "out.wav: can not write: Permission denied",
     [](MemoryFileSystem& f, const std::string&) { EXPECT_EQ(f.Contents("theirs.wav"), "THEIRS"); }},
    {"HardLinkedOldClip_WrittenInPlaceSoBothNamesShowIt",
     [](MemoryFileSystem& f) {
         OldClip(f);
         // copy.wav is a second name for the same file, and the check expects it to show the new
         // clip, so this clip is written into the existing file.
         f.AddHardLink("out.wav", "copy.wav");
     },
     "", [](MemoryFileSystem& f, const std::string& clip) { EXPECT_EQ(f.Contents("copy.wav"), clip); }},
    {"HardLinkedOldClip_CloseFails_NoCutClipLeftUnderTheName",
     [](MemoryFileSystem& f) {
         OldClip(f);
         f.AddHardLink("out.wav", "copy.wav");
         MemoryFileSystem::Faults faults;
         faults.failClose = true;
         // A close failure on out.wav, which is written in place: afterwards no file may stand
         // under that name.
         f.SetFaults("out.wav", faults);
     },
     "out.wav: can not write: Input/output error",
     [](MemoryFileSystem& f, const std::string&) { EXPECT_FALSE(f.Exists("out.wav")); }},
};

class CutWavOldClipTest : public ::testing::TestWithParam<OldClipCase> {};

TEST_P(CutWavOldClipTest, OldClipWholeOrReplacedByTheNewOneNeverWrittenThrough)
{
    const OldClipCase& c = GetParam();
    const std::vector<uint8_t> recording = RecordingBytes(Shape(20000));
    std::string clip;
    {
        // A cut with no setup, in its own memory files, gives the bytes that every successful case
        // must match.
        MemoryFileSystem clean;
        clean.AddFile("rec.wav", std::string(recording.begin(), recording.end()));
        ASSERT_TRUE(CutWav("rec.wav", "out.wav", 0.5, 1.0, nullptr, clean));
        clip = clean.Contents("out.wav");
    }
    MemoryFileSystem files;
    files.AddFile("rec.wav", std::string(recording.begin(), recording.end()));
    c.setup(files);
    std::vector<std::string> messages;
    EXPECT_EQ(CutWav(
                  "rec.wav", "out.wav", 0.5, 1.0, [&](const std::string& text) { messages.push_back(text); }, files),
              c.message.empty());
    EXPECT_EQ(messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    c.check(files, clip);
    // No file whose name IsTempFileName takes for a temporary one may remain after any case.
    for (const std::string& path : files.Paths())
        EXPECT_FALSE(IsTempFileName(fs::path(path).filename().string())) << path << " was left behind";
}

INSTANTIATE_TEST_SUITE_P(CutWav, CutWavOldClipTest, ::testing::ValuesIn(kOldClipCases), CaseName());

} // namespace
