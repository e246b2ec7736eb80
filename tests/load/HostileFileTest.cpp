// Files that are not sound recordings, or that lie about themselves, through the core load and through
// kolvane-cli: each ends in one of the load's own messages or in a clean result, never a crash or a hang.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "load/FreshLoad.h"
#include "tests/load/LoadFixtures.h"
#include "tests/support/AsOrdinaryUser.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/CaseName.h"

namespace {

// The end a hostile file must reach. ProbeRefused, CanNotOpen, NoData and NotVorken each stand for
// one exact message given by MessageFor. AnyRefusal accepts any of those four, for input where the
// check that catches it is not pinned down. Loads means a clean load with no message.
enum class Outcome { ProbeRefused, CanNotOpen, NoData, NotVorken, AnyRefusal, Loads };

// make creates whatever should sit at the path and returns false if it could not. The ASSERT_TRUE
// around it then stops the test before any load.
struct HostileCase {
    const char* name;
    std::function<bool(const std::string& path)> make;
    Outcome expected;
    std::size_t items; // for Loads: the items the load must find
};

// Gives the table's lambdas a short name and returns whether WriteFileBytes succeeded.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return WriteFileBytes(path, bytes);
}

// A sound recording with two transmissions of a few seconds, its header changed by override.
bool Recording(const std::string& path, const WavHeaderOverride& override = {})
{
    // Plain audio of 100 surrounds two transmissions: a DMR one of 3 * 19200 and a P25 one of 2 *
    // 19200. Every Loads row expects exactly these two items.
    return WriteRecording(
        path,
        [](CRecordingWriter& w) {
            w.Audio(100);
            w.Transmission(Start(kModeDmr), Term(56, DmrInfo(1)), 3 * 19200);
            w.Audio(100);
            w.Transmission(Start(kModeP25, 9), Term(70, P25Info(0x293)), 2 * 19200);
            w.Audio(100);
        },
        override);
}

// A captureless lambda converts to this function pointer and changes one field of a default
// WavHeaderOverride; all other fields keep their defaults.
WavHeaderOverride With(void (*set)(WavHeaderOverride&))
{
    WavHeaderOverride o;
    set(o);
    return o;
}

// The data-size rows show that the header's size is not trusted. A size far beyond the file, or
// one with the top bit set, still gives both transmissions, while a size of zero gives No data.
const HostileCase kCases[] = {
    {"Empty", [](const std::string& p) { return WriteBytes(p, {}); }, Outcome::CanNotOpen, 0},
    {"FortyThreeBytes", [](const std::string& p) { return WriteBytes(p, std::vector<uint8_t>(43, 0x52)); },
     Outcome::CanNotOpen, 0},
    {"HeaderOnly",
     [](const std::string& p) {
         // Only the bytes of a header are written, with nothing after them, so the load finds no
         // data.
         const auto h = MakeWavHeader(19200, 0);
         return WriteBytes(p, std::vector<uint8_t>(h.begin(), h.end()));
     },
     Outcome::NoData, 0},
    {"DataSizeLargerThanFile",
     [](const std::string& p) { return Recording(p, With([](WavHeaderOverride& o) { o.dataSize = 0x7FFFFF00u; })); },
     Outcome::Loads, 2},
    {"DataSizeNegative",
     [](const std::string& p) { return Recording(p, With([](WavHeaderOverride& o) { o.dataSize = 0x80000000u; })); },
     Outcome::Loads, 2},
    {"DataSizeZero",
     [](const std::string& p) { return Recording(p, With([](WavHeaderOverride& o) { o.dataSize = 0; })); },
     Outcome::NoData, 0},
    {"BitsZero",
     [](const std::string& p) { return Recording(p, With([](WavHeaderOverride& o) { o.bitsPerSample = 0; })); },
     Outcome::CanNotOpen, 0},
    {"BitsEight",
     [](const std::string& p) { return Recording(p, With([](WavHeaderOverride& o) { o.bitsPerSample = 8; })); },
     Outcome::NotVorken, 0},
    {"BitsTwentyFour",
     [](const std::string& p) { return Recording(p, With([](WavHeaderOverride& o) { o.bitsPerSample = 24; })); },
     Outcome::NotVorken, 0},
    {"BlockAlignZero",
     [](const std::string& p) { return Recording(p, With([](WavHeaderOverride& o) { o.blockAlign = 0; })); },
     Outcome::CanNotOpen, 0},
    {"TwoChannels",
     [](const std::string& p) { return Recording(p, With([](WavHeaderOverride& o) { o.channels = 2; })); },
     Outcome::NotVorken, 0},
    {"TextFile",
     [](const std::string& p) {
         std::string text;
         // The line is repeated until the text is at least 400 bytes, well past the 43 bytes that
         // FortyThreeBytes refuses. AnyRefusal leaves open which check turns it away.
         while (text.size() < 400)
             text += "This is a shopping list, not a recording: milk, eggs, bread.\n";
         return WriteBytes(p, std::vector<uint8_t>(text.begin(), text.end()));
     },
     Outcome::AnyRefusal, 0},
    {"Directory", [](const std::string& p) { return std::filesystem::create_directory(p); }, Outcome::CanNotOpen, 0},
    {"Fifo", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, Outcome::CanNotOpen, 0},
};

// What the tests read from one load: whether it succeeded, the messages it gave, how many items it
// found and how many it shows.
struct LoadResult {
    bool loaded = false;
    std::vector<std::string> messages;
    std::size_t items = 0;
    std::size_t shown = 0;
};

LoadResult LoadThroughCore(const std::string& path, CLogLoader::Probe probe)
{
    std::string trace;
    Console console(&trace);
    // Console is given trace to write to, but only the messages returned in the LoadedRecording
    // are checked.
    const LoadedRecording loaded = LoadQuietly(path, console, probe);
    LoadResult result;
    result.loaded = loaded.m_ok;
    result.messages = loaded.m_messages;
    result.items = loaded.m_allLogs.size();
    result.shown = loaded.m_shownLogs.size();
    return result;
}

// The message the load shows for an outcome, or "" for one that is any of the refusals.
std::string MessageFor(Outcome outcome, const std::string& path)
{
    // The texts are compared exactly. Only CanNotOpen carries the path in front.
    switch (outcome) {
    case Outcome::ProbeRefused:
        return "can not open wav file";
    case Outcome::CanNotOpen:
        return path + ": can not open";
    case Outcome::NoData:
        return "No data";
    case Outcome::NotVorken:
        return "Not VORKEN file";
    case Outcome::AnyRefusal:
    case Outcome::Loads:
        return "";
    }
    // Reached only for a value outside the enumerators, which likewise gives an empty text.
    return "";
}

// True only for one of the four texts MessageFor gives, so an AnyRefusal row still fails on any
// other message.
bool IsRefusal(const std::string& message, const std::string& path)
{
    return message == "can not open wav file" || message == path + ": can not open" || message == "No data" ||
           message == "Not VORKEN file";
}

class HostileFile : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFile, CoreLoad_GivesItsMessageOrACleanResult)
{
    const HostileCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("input.wav");
    ASSERT_TRUE(c.make(path));

    // The path always exists here after make, so the CreateMissing probe has nothing to create.
    const LoadResult result = LoadThroughCore(path, CLogLoader::Probe::CreateMissing);
    // Both counts must equal the row's items, so nothing found was hidden, and no message may
    // appear.
    if (c.expected == Outcome::Loads) {
        EXPECT_TRUE(result.loaded);
        EXPECT_TRUE(result.messages.empty());
        EXPECT_EQ(result.items, c.items);
        EXPECT_EQ(result.shown, c.items);
        return;
    }
    EXPECT_FALSE(result.loaded);
    // A refusal must give exactly one message and no items.
    ASSERT_EQ(result.messages.size(), 1u);
    if (c.expected == Outcome::AnyRefusal) {
        EXPECT_TRUE(IsRefusal(result.messages[0], path)) << result.messages[0];
    } else {
        EXPECT_EQ(result.messages[0], MessageFor(c.expected, path));
    }
    EXPECT_EQ(result.items, 0u);
}

TEST_P(HostileFile, Cli_PrintsThePathAndItsMessage)
{
    const HostileCase& c = GetParam();
    TempDir dir;
    TempDir scratch;
    const std::string path = dir.File("input.wav");
    ASSERT_TRUE(c.make(path));

    // Runs the CLI with the path as its only argument. The scratch directory is passed separately
    // from dir, which holds the input.
    const ProgramRun run = RunProgram(KOLVANE_CLI_PROGRAM, {path}, scratch.Path());
    if (c.expected == Outcome::Loads) {
        EXPECT_EQ(run.code, 0) << run.err;
        // CountText(n, n) is the filter's text for n items with all n shown, and it must appear on
        // standard output.
        EXPECT_NE(run.out.find(CLogFilter::CountText(c.items, c.items)), std::string::npos) << run.out;
        return;
    }
    EXPECT_EQ(run.code, 1) << run.err;
    // rfind with position 0 returns 0 only when standard error begins with the path followed by ":
    // ".
    EXPECT_EQ(run.err.rfind(path + ": ", 0), 0u) << run.err;
    if (c.expected != Outcome::AnyRefusal) {
        EXPECT_NE(run.err.find(MessageFor(c.expected, path)), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileFile, testing::ValuesIn(kCases), CaseName());

TEST(HostilePath, MissingFile_WindowProbeCreatesItButTheCliCreatesNothing)
{
    TempDir dir;
    TempDir scratch;
    const std::string path = dir.File("missing.wav");

    // For a missing path the CLI exits 1 with "can not open wav file" after the path and creates
    // no file.
    const ProgramRun run = RunProgram(KOLVANE_CLI_PROGRAM, {path}, scratch.Path());
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(path + ": can not open wav file"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(path));

    // The window's probe has always made an empty file of a missing path; the load then cannot open it.
    const LoadResult result = LoadThroughCore(path, CLogLoader::Probe::CreateMissing);
    // The empty file the probe made fails the open itself, giving "<path>: can not open" and
    // leaving a regular file of size 0 behind.
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0], path + ": can not open");
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(HostilePath, NoReadPermission_RefusedAtTheProbe)
{
    TempDir dir;
    const std::string path = dir.File("locked.wav");
    ASSERT_TRUE(Recording(path));
    // Mode 0 removes every access to the file. The directory stays at 0755 so that the file's own
    // bits are the only barrier.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);

    // Permission bits do not stop root, so the check runs as an ordinary user. The lambda's result
    // decides the test. The MustExist probe must refuse with its own message.
    EXPECT_TRUE(AsOrdinaryUser([&] {
        const LoadResult result = LoadThroughCore(path, CLogLoader::Probe::MustExist);
        return !result.loaded && result.messages == std::vector<std::string>{"can not open wav file"};
    }));
}

TEST(HostilePath, SpacesQuotesAndNonAsciiBytes_LoadAndExportBesideTheRecording)
{
    TempDir dir;
    TempDir scratch;
    // The name holds spaces, both kinds of quote, valid UTF-8 and the bytes E9 and FF standing
    // alone, which are not valid UTF-8.
    const std::string path = dir.File("my 'best' \"scan\" \xC3\xA9t\xE9 \xFF.wav");
    ASSERT_TRUE(Recording(path));

    const LoadResult result = LoadThroughCore(path, CLogLoader::Probe::MustExist);
    EXPECT_TRUE(result.loaded);
    EXPECT_EQ(result.items, 2u);

    // The CSV is written beside the recording: its name is the recording's with "wav" swapped for
    // "csv".
    const ProgramRun run = RunProgram(KOLVANE_CLI_PROGRAM, {"--write-csv", path}, scratch.Path());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find(path), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::exists(path.substr(0, path.size() - 3) + "csv"));
}

// A recording of over 2 GiB whose header claims more than it holds: the load reads to the end of the file in
// fixed blocks and ends. The file is sparse, so it takes no disk space.
TEST(HostilePath, SparseFileOverTwoGiB_ReadToTheEndAndFinishes)
{
    TempDir dir;
    const std::string path = dir.File("huge.wav");
    // The header claims 0xFFFFFFF0 bytes of data. truncate then extends the file to 2^31 + 4096
    // bytes, beyond a signed 32-bit offset, and the hole reads back as zeros.
    ASSERT_TRUE(Recording(path, With([](WavHeaderOverride& o) { o.dataSize = 0xFFFFFFF0u; })));
    ASSERT_EQ(::truncate(path.c_str(), (int64_t{1} << 31) + 4096), 0);

    const LoadResult result = LoadThroughCore(path, CLogLoader::Probe::MustExist);
    EXPECT_TRUE(result.loaded);
    EXPECT_TRUE(result.messages.empty());
    // The zeros after the recording add no items, so exactly the two transmissions remain.
    EXPECT_EQ(result.items, 2u);
}

// What a user's files look like after kolvane-cli has worked on them: only the export and the clip are new, and an
// existing export is never replaced unasked.
TEST(NoDataLost, WriteCsv_LeavesAnExistingFileAloneUnlessForced)
{
    TempDir dir;
    TempDir scratch;
    const std::string recording = dir.File("scan.wav");
    const std::string csv = dir.File("scan.csv");
    ASSERT_TRUE(Recording(recording));
    ASSERT_TRUE(WriteBytes(csv, {'K', 'E', 'E', 'P'}));

    const ProgramRun kept = RunProgram(KOLVANE_CLI_PROGRAM, {"--write-csv", recording}, scratch.Path());
    // Without --force something is written to standard error and the existing file keeps "KEEP".
    EXPECT_FALSE(kept.err.empty());
    EXPECT_EQ(ReadWholeFile(csv), "KEEP");

    const ProgramRun forced = RunProgram(KOLVANE_CLI_PROGRAM, {"--write-csv", "--force", recording}, scratch.Path());
    EXPECT_EQ(forced.code, 0) << forced.err;
    // With --force the file is replaced by a CSV whose first line begins "Start,End,".
    EXPECT_EQ(ReadWholeFile(csv).rfind("Start,End,", 0), 0u);
}

TEST(NoDataLost, ExportThatCannotBeWritten_SaysSoAndFails)
{
    TempDir dir;
    TempDir scratch;
    const std::string recording = dir.File("scan.wav");
    ASSERT_TRUE(Recording(recording));
    // The export's path is taken by a folder, which no open for writing can replace.
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("scan.csv")));

    // Even with --force, the folder standing at the export's path makes the run fail, name that
    // path and remain a folder.
    const ProgramRun run = RunProgram(KOLVANE_CLI_PROGRAM, {"--write-csv", "--force", recording}, scratch.Path());
    EXPECT_NE(run.code, 0);
    EXPECT_NE(run.err.find(dir.File("scan.csv")), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("scan.csv")));
}

TEST(NoDataLost, OnlyTheExportAndTheClipAreWritten)
{
    TempDir dir;
    TempDir scratch;
    const std::string recording = dir.File("scan.wav");
    ASSERT_TRUE(Recording(recording));

    const ProgramRun exported = RunProgram(KOLVANE_CLI_PROGRAM, {"--write-csv", recording}, scratch.Path());
    EXPECT_EQ(exported.code, 0) << exported.err;
    // --clip is given 1 and a path in dir for the clip.
    const ProgramRun clipped =
        RunProgram(KOLVANE_CLI_PROGRAM, {"--clip", "1", dir.File("clip.wav"), recording}, scratch.Path());
    EXPECT_EQ(clipped.code, 0) << clipped.err;

    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.insert(entry.path().filename().string());
    // The directory must hold exactly the recording, the export and the clip, with no other file
    // left beside them.
    EXPECT_EQ(names, (std::set<std::string>{"scan.wav", "scan.csv", "clip.wav"}));
}

} // namespace
