// kolvane-cli with a channel list: where the list comes from, what its problems say, the names in the table, the
// --name and --group filters, and the Name and Group columns that --channels adds to --summary and to
// --archive --format csv while every other output keeps its bytes.
#include "cli/CliChannels.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifdef KOLVANE_ARCHIVE
#include "cli/ArchiveCommand.h"
#endif
#include "cli/BatchRunner.h"
#include "loglist/ChannelFile.h"
#include "loglist/ChannelList.h"
#include "loglist/CsvWriter.h"
#include "tests/support/CaseName.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tools/Demo.h"

namespace {

using Args = std::vector<std::string>;

// Runs kolvane-cli as main does: the parser, the channel list (its lines first on standard error), then the batch or
// the archive search. configHome stands for $XDG_CONFIG_HOME (%APPDATA% on Windows), the only variable the run sees,
// so the default place is configHome/Kolvane/channels.csv (none when empty): DefaultPlace.
std::function<std::string(const char*)> ConfigEnvironment(const std::string& configHome)
{
    return [configHome](const char* name) {
        const std::string variable = name;
        return variable == "XDG_CONFIG_HOME" || variable == "APPDATA" ? configHome : std::string();
    };
}

std::string DefaultPlace(const std::string& configHome)
{
    return DefaultChannelListPath(ConfigEnvironment(configHome));
}

ProgramRun RunCli(const Args& args, const std::string& configHome = "")
{
    CCliOptions options;
    std::string error;
    if (options.Parse(args, error) != CCliOptions::ParseResult::Run) {
        ProgramRun run;
        run.code = 2;
        run.err = error;
        return run;
    }
    CChannelList channels;
    const auto environment = ConfigEnvironment(configHome);
    return RunOnStreams([&](std::FILE* out, std::FILE* err, bool&) {
        const std::string messages = LoadCliChannels(options, channels, IFileSystem::Native(), environment);
        std::fputs(messages.c_str(), err);
#ifdef KOLVANE_ARCHIVE
        if (CArchiveCommand::Wanted(options)) {
            CCheckedOutput checked(out, err);
            CArchiveCommand command(options, false);
            const int code = command.Run(checked, err);
            return checked.Flush() ? code : 1;
        }
#endif
        CBatchRunner runner(options, 1);
        return runner.Run(out, err);
    });
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t begin = text.find_first_not_of(' ');
    const std::size_t end = text.find_last_not_of(' ');
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// The frequencies (as the list writes them, blanks dropped) of the data lines of --format csv output.
std::multiset<std::string> CsvFrequencies(const std::string& csv)
{
    std::multiset<std::string> frequencies;
    const std::vector<std::string> lines = SplitLines(csv, "\r\n");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = SplitLines(lines[i] + ",", ",");
        if (fields.size() > 2)
            frequencies.insert(Trimmed(fields[2]));
    }
    return frequencies;
}

// A recording of a small plan of channels, and a list that names two of its frequencies: "Harbour pilots" in the
// group Marine, "Club repeater" in none; the third frequency is not named.
class CliChannelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.Ok());
        DemoOptions demo;
        demo.minutes = 0.5;
        demo.transmissions = 12;
        demo.channels = 3;
        demo.seed = 21;
        m_recording = m_dir.File("plan.wav");
        ASSERT_TRUE(MakeDemo(m_recording, demo));
        const CBatchRunner::Loaded loaded = CBatchRunner::LoadRecording(m_recording, CCliOptions());
        ASSERT_TRUE(loaded.m_ok);
        for (const LogItem& item : loaded.m_allLogs) {
            const std::string frequency = Trimmed(item[LogFrequency]);
            if (std::find(m_frequencies.begin(), m_frequencies.end(), frequency) == m_frequencies.end())
                m_frequencies.push_back(frequency);
            m_all.insert(frequency);
        }
        ASSERT_GE(m_frequencies.size(), 3u) << "the plan's channels came out alike";
        m_list = m_dir.File("channels.csv");
        WriteFile(m_list, ListText());
    }

    std::string ListText() const
    {
        return "Frequency,Name,Group\r\n" + m_frequencies[0] + ",Harbour pilots,Marine\r\n" + m_frequencies[1] +
               ",Club repeater,\r\n";
    }

    // The frequencies of all the recording's items kept by keep.
    std::multiset<std::string> Kept(const std::function<bool(const std::string&)>& keep) const
    {
        std::multiset<std::string> kept;
        for (const std::string& frequency : m_all)
            if (keep(frequency))
                kept.insert(frequency);
        return kept;
    }

    TempDir m_dir;
    std::string m_recording;
    std::string m_list;
    std::vector<std::string> m_frequencies; // in the order of their first item
    std::multiset<std::string> m_all;       // the frequency of every item
};

TEST_F(CliChannelsTest, Table_NamesEachRowOfANamedChannelAndNoOther)
{
    const ProgramRun run = RunCli({"--channels", m_list, m_recording});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = SplitLines(run.out, "\n");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(lines[1].size() - 6), "  Name") << lines[1];
    const std::map<std::string, std::string> names = {{m_frequencies[0], "Harbour pilots"},
                                                      {m_frequencies[1], "Club repeater"}};
    std::size_t rows = 0;
    // Names line up: every named row's name starts where the title's does.
    const std::size_t nameColumn = lines[1].size() - 4;
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        ++rows;
        bool named = false;
        for (const auto& [frequency, name] : names) {
            if (line.find("  " + frequency + "  ") == std::string::npos)
                continue;
            named = true;
            EXPECT_EQ(line.substr(std::min(nameColumn, line.size())), name) << line;
        }
        if (!named) {
            EXPECT_EQ(line.find("Harbour"), std::string::npos) << line;
            EXPECT_EQ(line.find("Club"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(rows, m_all.size());

    // Without a list the column is there, empty.
    const ProgramRun plain = RunCli({m_recording});
    EXPECT_EQ(plain.out.find("Harbour"), std::string::npos);
    EXPECT_NE(plain.out.find("  Name\n"), std::string::npos) << plain.out;
}

TEST_F(CliChannelsTest, NameAndGroupFilters_KeepTheItemsOfTheirChannels)
{
    const std::string& pilots = m_frequencies[0];
    const std::string& club = m_frequencies[1];
    const struct {
        const char* what;
        Args filters;
        std::function<bool(const std::string&)> keep;
    } cases[] = {
        {"name part", {"--name", "pilots"}, [&](const std::string& f) { return f == pilots; }},
        {"name in either", {"--name", "r"}, [&](const std::string& f) { return f == pilots || f == club; }},
        {"name case counts", {"--name", "PILOTS"}, [](const std::string&) { return false; }},
        {"empty name: all", {"--name="}, [](const std::string&) { return true; }},
        {"group", {"--group", "Marine"}, [&](const std::string& f) { return f == pilots; }},
        {"group is whole", {"--group", "Marin"}, [](const std::string&) { return false; }},
        {"no group: named or not", {"--group", ""}, [&](const std::string& f) { return f != pilots; }},
        {"name and no group", {"--name", "Club", "--group="}, [&](const std::string& f) { return f == club; }},
        {"with the frequency filter", {"--group", "", "--freq", club}, [&](const std::string& f) { return f == club; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Args args = {"--channels", m_list, "--format", "csv"};
        args.insert(args.end(), c.filters.begin(), c.filters.end());
        args.push_back(m_recording);
        const ProgramRun run = RunCli(args);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(CsvFrequencies(run.out), Kept(c.keep));
    }
    // Without a list no item has a name or a group.
    EXPECT_EQ(CsvFrequencies(RunCli({"--format", "csv", "--name", "pilots", m_recording}).out).size(), 0u);
    EXPECT_EQ(CsvFrequencies(RunCli({"--format", "csv", "--group=", m_recording}).out), m_all);
}

TEST_F(CliChannelsTest, DesignedCsv_SameBytesWithAList)
{
    const ProgramRun plain = RunCli({"--format", "csv", m_recording});
    ASSERT_EQ(plain.code, 0);
    ASSERT_EQ(plain.out.rfind(kCsvHeader, 0), 0u);
    EXPECT_EQ(RunCli({"--channels", m_list, "--format", "csv", m_recording}).out, plain.out);
    EXPECT_EQ(RunCli({"--format", "csv", m_recording}, m_dir.File("config")).out, plain.out);
}

TEST_F(CliChannelsTest, Summary_NameAndGroupLastOnlyWithChannels)
{
    const ProgramRun plain = RunCli({"--summary", m_recording});
    ASSERT_EQ(plain.code, 0) << plain.err;
    const std::vector<std::string> plainLines = SplitLines(plain.out, "\r\n");
    ASSERT_GE(plainLines.size(), 4u);

    // A list at the default place names channels elsewhere, but the summary keeps its bytes without --channels.
    WriteFile(m_dir.File("config/Kolvane/channels.csv"), ListText());
    EXPECT_EQ(RunCli({"--summary", m_recording}, m_dir.File("config")).out, plain.out);

    const ProgramRun named = RunCli({"--summary", "--channels", m_list, m_recording});
    ASSERT_EQ(named.code, 0) << named.err;
    const std::vector<std::string> lines = SplitLines(named.out, "\r\n");
    ASSERT_EQ(lines.size(), plainLines.size());
    EXPECT_EQ(lines[0], plainLines[0] + ",Name,Group");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string frequency = Trimmed(plainLines[i].substr(0, plainLines[i].find(',')));
        const std::string names = frequency == m_frequencies[0]   ? ",Harbour pilots,Marine"
                                  : frequency == m_frequencies[1] ? ",Club repeater,"
                                                                  : ",,";
        EXPECT_EQ(lines[i], plainLines[i] + names);
    }

    // A list that could not be used still gives the columns --channels asks for, empty.
    const ProgramRun missing = RunCli({"--summary", "--channels", m_dir.File("none.csv"), m_recording});
    EXPECT_EQ(missing.code, 0);
    const std::vector<std::string> empty = SplitLines(missing.out, "\r\n");
    ASSERT_EQ(empty.size(), plainLines.size());
    for (std::size_t i = 1; i < empty.size(); ++i)
        EXPECT_EQ(empty[i], plainLines[i] + ",,");
}

// Where the list comes from and what its problems say; the run goes on, its exit status untouched.
TEST_F(CliChannelsTest, ListProblems_NamedOnStandardErrorAndTheRunGoesOn)
{
    const struct {
        const char* name;
        const char* file;                  // the list's text; nullptr: no file
        bool named;                        // given with --channels, else at the default place
        std::vector<std::string> errParts; // pieces standard error must hold, in order; none: it is empty
        bool notUsed;                      // the whole list is left out
        std::size_t namedRows;             // rows of the table with "Harbour pilots"
    } cases[] = {
        {"DefaultMissing_Nothing", nullptr, false, {}, false, 0},
        {"DefaultPresent_Used", "*", false, {}, false, 1},
        {"NamedMissing", nullptr, true, {"%L"}, true, 0},
        {"NamedPresent_Used", "*", true, {}, false, 1},
        {"NoFrequencyColumn", "Name,Group\r\nHarbour pilots,Marine\r\n", true, {"%L, line 1"}, true, 0},
        {"QuoteNeverClosed", "Frequency,Name\r\n%F,\"Harbour pilots\r\n", true, {"%L, line 2"}, true, 0},
        {"DefaultDamaged", "Frequency,Name\r\n%F,\"Harbour pilots\r\n", false, {"%L, line 2"}, true, 0},
        {"BadLinesSkipped_RestUsed",
         "Frequency,Name\r\nabc,Nobody\r\n%F,Harbour pilots\r\n-5,Nobody\r\n",
         true,
         {"%L, line 2", "%L, line 4"},
         false,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir config;
        const std::string path = c.named ? m_dir.File(std::string(c.name) + ".csv") : DefaultPlace(config.Path());
        if (c.file != nullptr) {
            std::string text = c.file == std::string("*") ? ListText() : c.file;
            if (const std::size_t at = text.find("%F"); at != std::string::npos)
                text.replace(at, 2, m_frequencies[0]);
            WriteFile(path, text);
        }
        Args args = {m_recording};
        if (c.named)
            args = {"--channels", path, m_recording};
        const ProgramRun run = RunCli(args, config.Path());
        EXPECT_EQ(run.code, 0);
        std::size_t at = 0;
        for (std::string part : c.errParts) {
            part.replace(part.find("%L"), 2, path);
            at = run.err.find(part, at);
            EXPECT_NE(at, std::string::npos) << part << " in " << run.err;
        }
        if (c.errParts.empty()) {
            EXPECT_EQ(run.err, "");
        }
        // The whole list left out, or only some of its lines.
        EXPECT_EQ(run.err.find("; the channel list is not used\n") != std::string::npos, c.notUsed) << run.err;
        std::size_t rows = 0;
        for (const std::string& line : SplitLines(run.out, "\n"))
            rows += line.find("  Harbour pilots") != std::string::npos ? 1 : 0;
        EXPECT_EQ(rows > 0, c.namedRows > 0) << run.out;
    }
}

#ifdef KOLVANE_ARCHIVE
// The archive's search with names: the filters, the table's Name column, and Name and Group in its CSV only with
// --channels.
TEST_F(CliChannelsTest, Archive_NamesFromTheListAtSearchTime)
{
    const std::string archive = m_dir.File("a.kolvane");
    ASSERT_EQ(RunCli({"--index", archive, m_recording}).code, 0);

    const ProgramRun plain = RunCli({"--archive", archive, "--format", "csv"});
    ASSERT_EQ(plain.code, 0) << plain.err;
    ASSERT_EQ(plain.out.rfind("Recording," + std::string(kCsvHeader) + "\r\n", 0), 0u);
    // Without --channels the bytes stay, whatever list lies at the default place.
    WriteFile(m_dir.File("config/Kolvane/channels.csv"), ListText());
    EXPECT_EQ(RunCli({"--archive", archive, "--format", "csv"}, m_dir.File("config")).out, plain.out);

    const ProgramRun named = RunCli({"--archive", archive, "--format", "csv", "--channels", m_list});
    ASSERT_EQ(named.code, 0) << named.err;
    const std::vector<std::string> plainLines = SplitLines(plain.out, "\r\n");
    const std::vector<std::string> lines = SplitLines(named.out, "\r\n");
    ASSERT_EQ(lines.size(), plainLines.size());
    EXPECT_EQ(lines[0], plainLines[0] + ",Name,Group");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string frequency = Trimmed(SplitLines(plainLines[i], ",")[3]);
        const std::string names = frequency == m_frequencies[0]   ? ",Harbour pilots,Marine"
                                  : frequency == m_frequencies[1] ? ",Club repeater,"
                                                                  : ",,";
        EXPECT_EQ(lines[i], plainLines[i] + names);
    }

    // The table's Name column: each row of a named channel ends with its name.
    const ProgramRun table = RunCli({"--archive", archive, "--channels", m_list});
    ASSERT_EQ(table.code, 0) << table.err;
    const std::vector<std::string> rows = SplitLines(table.out, "\n");
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].substr(rows[0].size() - 6), "  Name");
    std::size_t pilotRows = 0;
    for (const std::string& row : rows)
        pilotRows += row.size() > 16 && row.substr(row.size() - 16) == "  Harbour pilots" ? 1 : 0;
    EXPECT_EQ(pilotRows, m_all.count(m_frequencies[0]));

    // Its summary names its rows as the recording's does.
    const ProgramRun summary = RunCli({"--archive", archive, "--summary", "--channels", m_list});
    EXPECT_EQ(summary.code, 0) << summary.err;
    EXPECT_NE(summary.out.find(",Harbour pilots,Marine\r\n"), std::string::npos) << summary.out;
    EXPECT_EQ(summary.out, RunCli({"--summary", "--channels", m_list, m_recording}).out);

    // The filters over the archive keep what they keep over the recording.
    for (const Args& filters : {Args{"--name", "pilots"}, Args{"--group", ""}, Args{"--group", "Marine"}}) {
        SCOPED_TRACE(filters[0] + " " + filters[1]);
        Args args = {"--archive", archive, "--format", "csv", "--channels", m_list};
        args.insert(args.end(), filters.begin(), filters.end());
        Args recording = {"--format", "csv", "--channels", m_list, m_recording};
        recording.insert(recording.end(), filters.begin(), filters.end());
        std::multiset<std::string> searched;
        const std::vector<std::string> found = SplitLines(RunCli(args).out, "\r\n");
        for (std::size_t i = 1; i < found.size(); ++i)
            searched.insert(Trimmed(SplitLines(found[i], ",")[3]));
        EXPECT_EQ(searched, CsvFrequencies(RunCli(recording).out));
    }
}
#endif

} // namespace
