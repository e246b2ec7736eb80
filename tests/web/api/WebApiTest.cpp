// The archive's interface for the browser, asked as the server asks it (no HTTP here): each answer against what
// kolvane-cli prints for the same archive, filters and channel list.
#include "web/api/WebApi.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "archive/Archive.h"
#include "archive/ArchiveIndexer.h"
#include "decode/LogItem.h"
#include "lang/Messages.h"
#include "loglist/CsvField.h"
#include "loglist/CsvWriter.h"
#include "loglist/FilterText.h"
#include "tests/support/CaseName.h"
#include "tests/support/LanguageScope.h"
#include "tests/web/api/WebApiFixture.h"
#include "web/api/WebCursor.h"
#include "web/api/WebDay.h"

using namespace web_api_test;

namespace {

// Three recordings of a small plan of channels and a copy of the first under another name (its rows tie with the
// first's on Start, and the path decides), indexed once; a channel list names two of the plan's frequencies.
class WebApiTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, and its order matters. It writes three half-minute demos with
    // seeds 40, 41 and 42 and copies r0 into rx/sub. Only then does it index rx, so all four
    // recordings are in the archive. The channel list and the row count come after indexing. An
    // ASSERT failing here returns from this function early and leaves the later statics unset.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<TempDir>();
        ASSERT_TRUE(s_dir->Ok());
        // std::filesystem::copy_file throws if the target folder is missing, so rx/sub must exist
        // before the copy below.
        std::filesystem::create_directories(s_dir->File("rx/sub"));
        for (int i = 0; i < 3; ++i) {
            DemoOptions options;
            options.minutes = 0.5;
            options.transmissions = 10;
            options.channels = 3;
            options.seed = static_cast<uint64_t>(40 + i);
            s_paths.push_back(s_dir->File("rx/r" + std::to_string(i) + ".wav"));
            ASSERT_TRUE(MakeDemo(s_paths.back(), options));
        }
        // The copy sits in a subfolder and has an upper-case name. The info test's count of 4
        // recordings holds only if the indexer reaches it there.
        s_paths.push_back(s_dir->File("rx/sub/COPY.WAV"));
        std::filesystem::copy_file(s_paths[0], s_paths.back());
        s_db = s_dir->File("archive.kolvane");
        // The index has to be made after every recording exists. A recording added later would be
        // missing from the archive the tests open.
        const ProgramRun index = RunCli({"--index", s_db, s_dir->File("rx")});
        ASSERT_EQ(index.code, 0) << index.err;

        // Collects the distinct frequencies of r0 in the order they are first seen, compared after
        // Trimmed so they match as text.
        std::vector<std::string> frequencies;
        const CBatchRunner::Loaded loaded = CBatchRunner::LoadRecording(s_paths[0], CCliOptions());
        ASSERT_TRUE(loaded.m_ok);
        for (const LogItem& item : loaded.m_allLogs) {
            const std::string frequency = Trimmed(item[LogFrequency]);
            if (std::find(frequencies.begin(), frequencies.end(), frequency) == frequencies.end())
                frequencies.push_back(frequency);
        }
        // The list needs two different frequencies, one in the Marine group and one with an empty
        // group.
        ASSERT_GE(frequencies.size(), 2u);
        s_list = s_dir->File("channels.csv");
        // Written in binary mode so the "\r\n" line ends stay as written. The second channel's
        // empty Group cell is what the TheEmptyGroup case and the empty group in the summary rely
        // on.
        std::ofstream(s_list, std::ios::binary) << "Frequency,Name,Group\r\n" + frequencies[0] +
                                                       ",Harbour pilots,Marine\r\n" + frequencies[1] +
                                                       ",Club repeater,\r\n";
        // The archive's whole row count is the unfiltered CSV's lines less the header. Every total
        // and every "everything" check in this file compares against it.
        s_all = SplitLines(RunCli({"--archive", s_db, "--format", "csv"}).out, "\r\n").size() - 1;
        // More than 20 rows makes a page size of 3 cross many cursors in the filter tests.
        ASSERT_GT(s_all, 20u);
    }
    // s_paths is filled with push_back, so clearing it keeps a repeated run of the suite from
    // finding the previous run's paths. The other statics are assigned afresh in set-up.
    static void TearDownTestSuite()
    {
        s_dir.reset();
        s_paths.clear();
    }

    // Each call makes a separate CWebApi on the same archive and clips folder. An empty string for
    // the list gives an API without channel names, which info reports as channels false. A failed
    // Open is only an EXPECT, so the test goes on with the unopened API and fails later with a
    // clearer message.
    std::unique_ptr<CWebApi> MakeApi(bool named) const
    {
        auto api = std::make_unique<CWebApi>(ApiOptions(s_db, s_dir->File("clips"), named ? s_list : std::string()));
        std::string error;
        EXPECT_TRUE(api->Open(error)) << error;
        return api;
    }
    // Requests go through the fixture's Call with the temp folder as the root and English unless a
    // language is given.
    static WebResponse Ask(CWebApi& api, const std::string& path, const Params& params = {},
                           Language language = Language::English)
    {
        return Call(api, path, params, s_dir->Path(), language);
    }

    // Every row of a search, read a page of limit at a time through the cursor.
    static std::vector<JsonValue> SearchAll(CWebApi& api, const Params& params, int limit)
    {
        std::vector<JsonValue> rows;
        std::string after;
        for (int page = 0; page < 10000; ++page) {
            // The caller's parameters are copied afresh each page, so "limit" and "after" are
            // never sent twice.
            Params asked = params;
            asked.emplace_back("limit", std::to_string(limit));
            if (!after.empty())
                asked.emplace_back("after", after);
            const WebResponse response = Ask(api, "/api/search", asked);
            EXPECT_EQ(response.m_status, 200) << response.m_body;
            const JsonValue answer = JsonOf(response);
            EXPECT_LE(answer["rows"].items.size(), static_cast<std::size_t>(limit));
            rows.insert(rows.end(), answer["rows"].items.begin(), answer["rows"].items.end());
            if (answer["next"].kind == JsonValue::Kind::Null)
                break;
            EXPECT_EQ(answer["rows"].items.size(), static_cast<std::size_t>(limit));
            after = answer["next"].text;
        }
        return rows;
    }

    // The line kolvane-cli --archive --format csv writes for a row the interface gave.
    static std::string CsvLineOf(const JsonValue& row, bool names)
    {
        // Indexed by field number, so these keys must stay in the order of the log fields, with
        // kLogFieldCount entries.
        static const char* const kKeys[kLogFieldCount] = {"start", "end",         "frequency",  "level",
                                                          "mode",  "information", "audioStart", "audioLength"};
        std::string path;
        for (const std::string& candidate : s_paths) {
            if (std::filesystem::path(candidate).filename() == row["file"].text)
                path = CArchiveIndexer::AbsolutePath(candidate);
        }
        EXPECT_FALSE(path.empty()) << row["file"].text;
        std::string line;
        AppendCsvField(line, path);
        // kColumnOrder gives the CSV's column order, which need not be the field numbering; kKeys
        // maps each field to its JSON key.
        for (const int field : kColumnOrder) {
            line += ',';
            AppendCsvField(line, row[kKeys[field]].text);
        }
        if (names) {
            line += ',';
            AppendCsvField(line, row["name"].text);
            line += ',';
            AppendCsvField(line, row["group"].text);
        }
        return line + "\r\n";
    }

    // Owns the temporary folder that holds the recordings, the archive, the channel list and the
    // clips.
    static std::unique_ptr<TempDir> s_dir;
    // The recordings in order r0, r1, r2, then COPY.WAV; index 0 is what the copy was taken from.
    static std::vector<std::string> s_paths;
    static std::string s_db;
    static std::string s_list;
    // Number of rows in the unfiltered archive, set in SetUpTestSuite.
    static std::size_t s_all;
};

std::unique_ptr<TempDir> WebApiTest::s_dir;
std::vector<std::string> WebApiTest::s_paths;
std::string WebApiTest::s_db;
std::string WebApiTest::s_list;
std::size_t WebApiTest::s_all = 0;

// One filter: the name becomes the test's name through CaseName.
struct FilterCase {
    const char* name;
    Params params; // each also given to kolvane-cli as --NAME VALUE
};

// Covers mode names in mixed case, an empty mode list, partial dates for from and to, a name and a
// group from the channel list, and the list's empty group. AGroup also lists every mode by caption
// together with a group.
const FilterCase kFilterCases[] = {
    {"Everything", {}},
    {"SomeModesInAnyCase", {{"modes", "DMR,p25,analog"}}},
    {"NoModes", {{"modes", ""}}},
    {"LevelAndFrequency", {{"level", "-90:-30"}, {"freq", "4"}}},
    {"Information", {{"info", "a"}}},
    {"From", {{"from", "2025"}}},
    {"FromAndTo", {{"from", "2024"}, {"to", "2025/06"}}},
    {"Name", {{"name", "pilots"}}},
    {"TheEmptyGroup", {{"group", ""}}},
    {"AGroup", {{"group", "Marine"}, {"modes", "DMR,P25,ANALOG,D-STAR,dPMR,YAESU,TETRA,EJ-47,DCR/NXDN"}}},
};

class WebApiFilterTest : public WebApiTest, public ::testing::WithParamInterface<FilterCase> {};

// The search read a page at a time, the search in one page, the count, the CSV download and the summary in both
// forms: each what kolvane-cli --archive gives for the same filters, with the channel list and without.
TEST_P(WebApiFilterTest, SearchCountCsvAndSummaryAnswerAsKolvaneCli)
{
    // Each case runs twice, once on an API with no channel list and once with the list, against
    // the same command-line arguments plus --channels.
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "with a channel list" : "without a channel list");
        const std::unique_ptr<CWebApi> api = MakeApi(named);
        Args cli = {"--archive", s_db};
        if (named)
            cli.insert(cli.end(), {"--channels", s_list});
        for (const auto& [key, value] : GetParam().params)
            cli.insert(cli.end(), {"--" + key, value});
        Args csvArgs = cli;
        csvArgs.insert(csvArgs.end(), {"--format", "csv"});
        // The reference output: the command-line program's CSV for the same archive, list and
        // filters.
        const ProgramRun csv = RunCli(csvArgs);
        ASSERT_EQ(csv.code, 0) << csv.err;

        // A page size of 3 forces many cursors. Joining the pages into CSV text checks order and
        // paging together against the program's output, byte for byte.
        const std::vector<JsonValue> pages = SearchAll(*api, GetParam().params, 3);
        // The same header the program writes: Recording, the log columns, and Name,Group only when
        // a list is loaded.
        std::string text = "Recording," + std::string(kCsvHeader) + (named ? ",Name,Group" : "") + "\r\n";
        for (const JsonValue& row : pages)
            text += CsvLineOf(row, named);
        EXPECT_EQ(text, csv.out);
        // The same search with large pages must give the same ids in the same order. Every row's
        // clip is "ok" with no "reason", since each recording is still on disk.
        const std::vector<JsonValue> whole = SearchAll(*api, GetParam().params, 500);
        ASSERT_EQ(whole.size(), pages.size());
        for (std::size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(whole[i]["id"].text, pages[i]["id"].text);
            EXPECT_EQ(whole[i]["clip"].text, "ok");
            EXPECT_FALSE(whole[i].Has("reason"));
        }

        // "count" is what the filter keeps; "total" is the whole archive whatever the filter.
        const JsonValue count = JsonOf(Ask(*api, "/api/count", GetParam().params));
        EXPECT_EQ(count["count"].Int(), static_cast<int64_t>(pages.size()));
        EXPECT_EQ(count["total"].Int(), static_cast<int64_t>(s_all));

        const WebResponse download = Ask(*api, "/api/export.csv", GetParam().params);
        EXPECT_EQ(download.m_status, 200);
        EXPECT_EQ(download.m_contentType, "text/csv; charset=utf-8");
        // The export is streamed; Streamed reads it to its end, and it must equal the program's
        // CSV exactly.
        EXPECT_EQ(Streamed(download), csv.out);

        Args summaryArgs = cli;
        summaryArgs.push_back("--summary");
        const ProgramRun summary = RunCli(summaryArgs);
        ASSERT_EQ(summary.code, 0) << summary.err;
        Params asCsv = GetParam().params;
        asCsv.emplace_back("format", "csv");
        EXPECT_EQ(Ask(*api, "/api/summary", asCsv).m_body, summary.out);
        // The table's cells, written as CSV, are the CSV's lines.
        const JsonValue table = JsonOf(Ask(*api, "/api/summary", GetParam().params));
        std::string fromTable;
        // A one-element loop over the header row, which is written without CSV quoting.
        for (const JsonValue* line : {&table["columns"]}) {
            for (std::size_t c = 0; c < line->items.size(); ++c)
                fromTable += (c > 0 ? "," : "") + line->items[c].text;
            fromTable += "\r\n";
        }
        for (const JsonValue& row : table["rows"].items) {
            ASSERT_EQ(row.items.size(), table["columns"].items.size());
            for (std::size_t c = 0; c < row.items.size(); ++c) {
                if (c > 0)
                    fromTable += ',';
                if (row.items[c].kind == JsonValue::Kind::String)
                    AppendCsvField(fromTable, row.items[c].text);
                else
                    fromTable += row.items[c].text;
            }
            fromTable += "\r\n";
        }
        EXPECT_EQ(fromTable, summary.out);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WebApiFilterTest, ::testing::ValuesIn(kFilterCases), CaseName());

// Info must match in both the plain and the named API. The recording count of 4 includes the copy,
// and the mode list follows ModeCaptions with ANALOG first. Only Marine is listed as a group,
// though the list also holds a channel with an empty group. "first" and "last" are the first and
// last start times of the unfiltered search.
TEST_F(WebApiTest, InfoTellsTheArchiveByItsNameAndTheListsGroups)
{
    for (const bool named : {false, true}) {
        const std::unique_ptr<CWebApi> api = MakeApi(named);
        const JsonValue info = JsonOf(Ask(*api, "/api/info"));
        EXPECT_EQ(info["archive"].text, "archive.kolvane");
        EXPECT_EQ(info["recordings"].Int(), 4);
        EXPECT_EQ(info["items"].Int(), static_cast<int64_t>(s_all));
        ASSERT_EQ(info["modes"].items.size(), ModeCaptions().size());
        EXPECT_EQ(info["modes"].items[0].text, "ANALOG");
        EXPECT_EQ(info["channels"].boolean, named);
        std::vector<std::string> groups;
        for (const JsonValue& group : info["groups"].items)
            groups.push_back(group.text);
        EXPECT_EQ(groups, named ? std::vector<std::string>{"Marine"} : std::vector<std::string>{});
        const std::vector<JsonValue> rows = SearchAll(*api, {}, 500);
        EXPECT_EQ(info["first"].text, rows.front()["start"].text);
        EXPECT_EQ(info["last"].text, rows.back()["start"].text);
    }
}

// An empty From or To, as a form with an empty date field sends it, is no bound, as in the archive window (kolvane-cli
// refuses an empty --from instead).
TEST_F(WebApiTest, EmptyBoundsAreNone)
{
    // The whole bodies are compared, so empty bounds must give an answer identical to no bounds at
    // all.
    const std::unique_ptr<CWebApi> api = MakeApi(false);
    const std::string all = Ask(*api, "/api/search", {{"limit", "500"}}).m_body;
    EXPECT_EQ(Ask(*api, "/api/search", {{"limit", "500"}, {"from", ""}, {"to", ""}}).m_body, all);
    EXPECT_EQ(JsonOf(Ask(*api, "/api/count", {{"from", ""}}))["count"].Int(), static_cast<int64_t>(s_all));
}

// The summary by group, in both forms: the groups the list gives, each with its channels and items.
TEST_F(WebApiTest, SummaryByGroupAddsUpTheGroupsRows)
{
    const std::unique_ptr<CWebApi> api = MakeApi(true);
    // By group, column 0 is the group and column 2 the item count; the rest of the test reads the
    // rows by these positions.
    const JsonValue table = JsonOf(Ask(*api, "/api/summary", {{"by", "group"}}));
    ASSERT_EQ(table["columns"].items.size(), static_cast<std::size_t>(CActivitySummary::kGroupColumnCount));
    int64_t items = 0;
    std::set<std::string> groups;
    for (const JsonValue& row : table["rows"].items) {
        groups.insert(row.items[0].text);
        items += row.items[2].Int();
    }
    EXPECT_EQ(groups, (std::set<std::string>{"", "Marine"}));
    // The item counts over all group rows add up to the archive's total, so each item falls in
    // exactly one group row.
    EXPECT_EQ(items, static_cast<int64_t>(s_all));
    const JsonValue marine = JsonOf(Ask(*api, "/api/count", {{"group", "Marine"}}));
    for (const JsonValue& row : table["rows"].items) {
        if (row.items[0].text == "Marine") {
            // A group's row agrees with a count filtered by that group.
            EXPECT_EQ(row.items[2].Int(), marine["count"].Int());
        }
    }
    const WebResponse csv = Ask(*api, "/api/summary", {{"by", "group"}, {"format", "csv"}});
    EXPECT_EQ(csv.m_contentType, "text/csv; charset=utf-8");
    const std::vector<std::string> lines = SplitLines(csv.m_body, "\r\n");
    // One CSV line per table row plus the header.
    ASSERT_EQ(lines.size(), table["rows"].items.size() + 1);
    // rfind with position 0 checks a prefix: the header begins with the Group column.
    EXPECT_EQ(lines[0].rfind("Group,", 0), 0u) << lines[0];
}

// A day's timeline: every item of the day, in the search's order, each marked shown when the filter keeps it, its
// mode the index of the caption that filters it, its times from the day's midnight.
TEST_F(WebApiTest, DayHoldsEveryItemOfTheDayMarkedByTheFilter)
{
    // Start times begin "YYYY/MM/DD", so the first 10 characters name the day of the first row.
    // ofDay keeps that day's ids in search order.
    const std::unique_ptr<CWebApi> api = MakeApi(false);
    const std::vector<JsonValue> all = SearchAll(*api, {}, 500);
    const std::string day = all.front()["start"].text.substr(0, 10);
    std::vector<std::string> ofDay;
    for (const JsonValue& row : all) {
        if (row["start"].text.rfind(day, 0) == 0)
            ofDay.push_back(row["id"].text);
    }
    const WebResponse response = Ask(*api, "/api/day", {{"date", day}, {"modes", "DMR,P25"}});
    ASSERT_EQ(response.m_status, 200) << response.m_body;
    const JsonValue answer = JsonOf(response);
    EXPECT_EQ(answer["date"].text, day);
    EXPECT_FALSE(answer["truncated"].boolean);
    const std::vector<JsonValue>& items = answer["items"].items;
    ASSERT_EQ(items.size(), ofDay.size());
    std::set<std::string> shown;
    // The rows the DMR,P25 filter keeps that day. It must keep some and drop some, so the shown
    // flag is tested both ways.
    for (const JsonValue& row : SearchAll(*api, {{"modes", "DMR,P25"}, {"from", day}, {"to", day}}, 500))
        shown.insert(row["id"].text);
    EXPECT_FALSE(shown.empty());
    EXPECT_LT(shown.size(), items.size());
    // For each caption, the ids that caption alone finds that day. An item's mode index must be
    // the one caption that finds it, and -1 when none does.
    std::vector<std::set<std::string>> byMode(ModeCaptions().size());
    for (std::size_t k = 0; k < ModeCaptions().size(); ++k) {
        for (const JsonValue& row :
             SearchAll(*api, {{"modes", std::string(ModeCaptions()[k])}, {"from", day}, {"to", day}}, 500))
            byMode[k].insert(row["id"].text);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::vector<JsonValue>& item = items[i].items;
        // Each item is [id, start seconds, end seconds, mode index, level, shown flag].
        ASSERT_EQ(item.size(), 6u);
        EXPECT_EQ(item[0].text, ofDay[i]);
        // Finds the item's row among all rows by id; the iterator's distance from begin is its
        // index.
        const JsonValue& row = all[static_cast<std::size_t>(
            std::find_if(all.begin(), all.end(), [&](const JsonValue& r) { return r["id"].text == ofDay[i]; }) -
            all.begin())];
        const std::string& start = row["start"].text;
        // Seconds since midnight from "YYYY/MM/DD HH:MM:SS"; for example "2024/06/01 13:05:09"
        // gives 13*3600 + 5*60 + 9 = 47109.
        EXPECT_EQ(item[1].Int(), std::stoi(start.substr(11, 2)) * 3600 + std::stoi(start.substr(14, 2)) * 60 +
                                     std::stoi(start.substr(17, 2)));
        EXPECT_GE(item[2].Int(), item[1].Int());
        const int64_t mode = item[3].Int();
        ASSERT_TRUE(mode >= -1 && mode < static_cast<int64_t>(ModeCaptions().size()));
        for (std::size_t k = 0; k < byMode.size(); ++k)
            EXPECT_EQ(byMode[k].count(ofDay[i]) == 1, static_cast<int64_t>(k) == mode) << ofDay[i] << " mode " << k;
        EXPECT_EQ(item[4].Number(), std::stod(row["level"].text));
        EXPECT_EQ(item[5].Int(), shown.count(ofDay[i]) == 1 ? 1 : 0) << ofDay[i];
    }
}

// What the day shows of each filter is what a search of that day with the filter finds: the list's keep rule for
// the day and the archive's search for the rows agree, names, groups, levels and a bound within the day included.
TEST_F(WebApiTest, DayShowsWhatASearchOfTheDayFinds)
{
    // The day and a time within it come from the last row. "noon" is only its first 16 characters,
    // "YYYY/MM/DD HH:MM", used as a from or to bound inside that day.
    const std::unique_ptr<CWebApi> plain = MakeApi(false);
    const std::unique_ptr<CWebApi> named = MakeApi(true);
    const std::vector<JsonValue> all = SearchAll(*plain, {}, 500);
    const std::string day = all.back()["start"].text.substr(0, 10);
    const std::string noon = all.back()["start"].text.substr(0, 16);
    const struct {
        bool named;
        Params filter;
    } cases[] = {
        {false, {{"level", "-60:0"}}},          {true, {{"group", "Marine"}}}, {true, {{"group", ""}}},
        {true, {{"name", "repeater"}}},         {false, {{"name", "x"}}},      {false, {{"from", noon}}},
        {false, {{"to", noon}, {"info", "A"}}}, {false, {{"from", "2030"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter[0].first + "=" + c.filter[0].second);
        CWebApi& api = c.named ? *named : *plain;
        Params asked = c.filter;
        asked.emplace_back("date", day);
        const JsonValue answer = JsonOf(Ask(api, "/api/day", asked));
        std::string shown;
        // The ids flagged shown, in timeline order and joined with spaces. Comparing the strings
        // checks both which rows are kept and their order.
        for (const JsonValue& item : answer["items"].items) {
            if (item.items[5].Int() == 1)
                shown += item.items[0].text + " ";
        }
        std::string found;
        // The first of a parameter counts: a bound of the filter's own stands before the day's.
        Params searched = c.filter;
        // For {"to", noon}, for example, the search sees to=noon and then from=day, so it finds
        // the day's rows up to that minute.
        searched.insert(searched.end(), {{"from", day}, {"to", day}});
        for (const JsonValue& row : SearchAll(api, searched, 500))
            found += row["id"].text + " ";
        EXPECT_EQ(shown, found);
    }
}

// A day of more items than an answer holds gives the first of them and says it was cut short; one of exactly as
// many does not.
TEST_F(WebApiTest, DayOfMoreItemsThanItHoldsSaysItIsTruncated)
{
    // The archive is opened directly so DayJson can be called with a chosen cap on items, which
    // the web call does not expose.
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(s_db, CArchive::Access::Search, error);
    ASSERT_TRUE(archive) << error;
    const std::unique_ptr<CWebApi> api = MakeApi(false);
    const std::string day = SearchAll(*api, {}, 500).front()["start"].text.substr(0, 10);
    const JsonValue whole = JsonOf(Ask(*api, "/api/day", {{"date", day}}));
    const std::size_t items = whole["items"].items.size();
    ASSERT_GT(items, 3u);
    // With 7 items on the day, for example: a cap of 3 gives 3 items and truncated, 6 gives 6 and
    // truncated, 7 gives all 7 and not truncated, and 8 gives 7 and not truncated.
    for (const std::size_t most : {std::size_t{3}, items - 1, items, items + 1}) {
        std::string body;
        // An empty CArchiveFilter keeps every item, so only the cap decides how many come back.
        ASSERT_TRUE(DayJson(*archive, day, CArchiveFilter(), body, error, most)) << error;
        JsonValue answer;
        ASSERT_TRUE(JsonReader::Read(body, answer)) << body;
        const std::size_t kept = std::min(most, items);
        ASSERT_EQ(answer["items"].items.size(), kept) << most;
        EXPECT_EQ(answer["truncated"].boolean, most < items) << most;
        for (std::size_t i = 0; i < kept; ++i)
            EXPECT_EQ(answer["items"].items[i].items[0].text, whole["items"].items[i].items[0].text);
    }
}

// A clip is cut by the same cutter as kolvane-cli --clip of the same row: the same bytes, from a copy under another
// name as well; asked again, the same file is served.
TEST_F(WebApiTest, ClipIsTheBytesOfClipOfTheSameRow)
{
    const std::unique_ptr<CWebApi> api = MakeApi(false);
    const std::vector<JsonValue> rows = SearchAll(*api, {}, 500);
    // The first, second, middle and last rows, plus the first row from COPY.WAV, which has the
    // same audio as r0 under another name.
    std::vector<const JsonValue*> chosen = {&rows[0], &rows[1], &rows[rows.size() / 2], &rows.back()};
    for (const JsonValue& row : rows) {
        if (row["file"].text == "COPY.WAV") {
            chosen.push_back(&row);
            break;
        }
    }
    for (const JsonValue* row : chosen) {
        SCOPED_TRACE((*row)["id"].text);
        const WebResponse clip = Ask(*api, "/api/clip", {{"id", (*row)["id"].text}});
        ASSERT_EQ(clip.m_status, 200) << clip.m_body;
        EXPECT_EQ(clip.m_contentType, "audio/wav");
        ASSERT_FALSE(clip.m_file.empty());
        EXPECT_TRUE(clip.m_hold);
        std::string recording;
        for (const std::string& path : s_paths) {
            if (std::filesystem::path(path).filename() == (*row)["file"].text)
                recording = path;
        }
        const std::string single = s_dir->File("single.wav");
        // The program cuts by the row's "row" field within its recording, while the API is asked
        // by "id"; both must pick the same audio.
        const ProgramRun cut = RunCli({"--force", "--clip", (*row)["row"].text, single, recording});
        ASSERT_EQ(cut.code, 0) << cut.err;
        const std::string bytes = FileBytes(clip.m_file);
        // More than 44 bytes means the clip holds samples beyond a bare canonical WAV header.
        EXPECT_GT(bytes.size(), 44u);
        EXPECT_EQ(bytes, FileBytes(single));
        // Asked again, the same cached file path comes back.
        EXPECT_EQ(Ask(*api, "/api/clip", {{"id", (*row)["id"].text}}).m_file, clip.m_file);
    }
}

// A request expected to fail. An empty cli skips the comparison with the command-line program; the
// language is the request's and the program's.
struct ErrorCase {
    const char* name;
    std::string path;
    Params params;
    int status;
    Args cli; // kolvane-cli refuses these options in the same words (after --archive ARCHIVE), when given
    Language language = Language::English;
};

// 404 for paths the interface does not serve and for ids naming no recording or row; 400 for
// malformed parameters. SearchAll uses a limit of 500 elsewhere in this file, while 0 and 501 are
// refused here. ToNotATime gives a valid date, so only the bad "to" can be at fault.
const ErrorCase kErrorCases[] = {
    {"UnknownPath", "/api/nothing", {}, 404, {}},
    {"ThePageIsNotTheInterfaces", "/", {}, 404, {}},
    {"UnknownMode", "/api/search", {{"modes", "DMR,FM"}}, 400, {"--modes", "DMR,FM"}},
    {"LevelNotNumbers", "/api/count", {{"level", "low:high"}}, 400, {"--level", "low:high"}},
    {"LevelUpsideDown", "/api/summary", {{"level", "-30:-90"}}, 400, {"--level", "-30:-90"}},
    {"LevelUpsideDownInJapanese",
     "/api/search",
     {{"level", "-30:-90"}},
     400,
     {"--level", "-30:-90"},
     Language::Japanese},
    {"FromNotATime", "/api/export.csv", {{"from", "2024/6"}}, 400, {"--from", "2024/6"}},
    {"ToNotATime", "/api/day", {{"date", "2024/06/01"}, {"to", "2024/06/"}}, 400, {"--to", "2024/06/"}},
    {"LimitZero", "/api/search", {{"limit", "0"}}, 400, {}},
    {"LimitTooHigh", "/api/search", {{"limit", "501"}}, 400, {}},
    {"LimitNotANumber", "/api/search", {{"limit", "10x"}}, 400, {}},
    {"CursorNotBase64url", "/api/search", {{"after", "a+b/c=="}}, 400, {}},
    {"CursorNotOurs", "/api/search", {{"after", "aGVsbG8"}}, 400, {}},
    {"CursorOfNoRecording", "/api/search", {{"after", WebCursor{"2024/01/01 00:00:00", 999, 1}.Encode()}}, 400, {}},
    {"SummaryByChannel", "/api/summary", {{"by", "channel"}}, 400, {}},
    {"SummaryAsXml", "/api/summary", {{"format", "xml"}}, 400, {}},
    {"DayWithoutDate", "/api/day", {}, 400, {}},
    {"DayOfNoMonth", "/api/day", {{"date", "2024/13/01"}}, 400, {}},
    {"DayAMonth", "/api/day", {{"date", "2024/06"}}, 400, {}},
    {"ClipWithoutId", "/api/clip", {}, 400, {}},
    {"ClipIdNotTwoNumbers", "/api/clip", {{"id", "1-x"}}, 400, {}},
    {"ClipIdAPath", "/api/clip", {{"id", "../archive.kolvane"}}, 400, {}},
    {"ClipOfNoRecording", "/api/clip", {{"id", "999-1"}}, 404, {}},
    {"ClipOfNoRow", "/api/clip", {{"id", "1-99999"}}, 404, {}},
    {"ClipOfRowZero", "/api/clip", {{"id", "1-0"}}, 404, {}},
};

class WebApiErrorTest : public WebApiTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(WebApiErrorTest, AnswersTheStatusWithAMessageInTheRequestsLanguage)
{
    const ErrorCase& c = GetParam();
    const std::unique_ptr<CWebApi> api = MakeApi(false);
    const WebResponse response = Ask(*api, c.path, c.params, c.language);
    EXPECT_EQ(response.m_status, c.status);
    // An error never streams or serves a file; it is a small JSON body.
    EXPECT_FALSE(response.m_stream);
    EXPECT_TRUE(response.m_file.empty());
    const JsonValue answer = JsonOf(response);
    // The body is an object with exactly one member, "error".
    ASSERT_EQ(answer.members.size(), 1u) << response.m_body;
    const std::string& text = answer["error"].text;
    EXPECT_FALSE(text.empty());
    // With the case's language in scope, the program must refuse the same options with an error
    // output that contains the API's message word for word.
    if (!c.cli.empty()) {
        LanguageScope language(c.language);
        Args args = {"--archive", s_db};
        args.insert(args.end(), c.cli.begin(), c.cli.end());
        const ProgramRun run = RunCli(args);
        EXPECT_NE(run.code, 0);
        EXPECT_NE(run.err.find(text), std::string::npos) << run.err << "\n" << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WebApiErrorTest, ::testing::ValuesIn(kErrorCases), CaseName());

// Many calls at once, more than the connections kept (downloads among them, as many as may run at once): each
// gets its whole answer.
TEST_F(WebApiTest, CallsFromManyThreadsAtOnceEachGetTheWholeAnswer)
{
    // One API answers every thread; the expected bodies are taken once, before any thread starts.
    const std::unique_ptr<CWebApi> api = MakeApi(true);
    const std::string expected = Ask(*api, "/api/search", {{"limit", "500"}}).m_body;
    const std::string expectedCsv = Streamed(Ask(*api, "/api/export.csv", {}));
    // Every fifth call (i = 0, 5, 10, ...) is a download, which makes exactly kMaxDownloads
    // downloads among the calls.
    constexpr std::size_t kCalls = 5 * CWebApi::kMaxDownloads;
    static_assert(kCalls > CWebApi::kMaxConnections);
    std::vector<std::string> answers(kCalls);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < kCalls; ++i) {
        // Each thread writes only its own element of answers, and all are joined before any is
        // read, so no lock is needed.
        threads.emplace_back([&, i] {
            WebRequest request;
            request.m_path = i % 5 == 0 ? "/api/export.csv" : "/api/search";
            request.m_params = {{"limit", "500"}};
            const WebResponse response = api->Handle(request);
            answers[i] = i % 5 == 0 ? Streamed(response) : response.m_body;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < kCalls; ++i)
        EXPECT_EQ(answers[i], i % 5 == 0 ? expectedCsv : expected) << i;
}

// Downloads that are not read on (a slow client) hold their connections, but only so many of them: one more is
// told the archive is busy at once, while searches are still answered; a download let go makes room again.
TEST_F(WebApiTest, DownloadsHoldAtMostTheirShareOfTheConnections)
{
    CWebApi::Options options = ApiOptions(s_db, s_dir->File("clips"));
    // With a wait of 0, a download beyond the limit is refused at once rather than after a wait.
    options.m_waitMs = 0;
    CWebApi api(options);
    std::string error;
    ASSERT_TRUE(api.Open(error)) << error;
    std::vector<WebResponse> held;
    for (std::size_t i = 0; i < CWebApi::kMaxDownloads; ++i) {
        // Each response is kept unread, so each keeps its download slot.
        held.push_back(Ask(api, "/api/export.csv"));
        ASSERT_EQ(held.back().m_status, 200);
    }
    const WebResponse refused = Ask(api, "/api/export.csv", {}, Language::Japanese);
    EXPECT_EQ(refused.m_status, 503);
    // The busy message comes in the request's language, here Japanese.
    EXPECT_EQ(JsonOf(refused)["error"].text, TextIn(Language::Japanese, Msg::WebBusy));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Ask(api, "/api/search", {{"limit", "500"}}).m_status, 200);
    EXPECT_EQ(Ask(api, "/api/count").m_status, 200);
    // Destroying one unread download gives its slot back, so the next one is served.
    held.pop_back();
    const WebResponse again = Ask(api, "/api/export.csv");
    EXPECT_EQ(again.m_status, 200);
    // The downloads held all the while are whole when they are read at last, and one read to its end gives its
    // connection back while its answer is still held.
    const std::string expected = Streamed(again);
    for (const WebResponse& download : held)
        EXPECT_EQ(Streamed(download), expected);
    // kMaxDownloads - 1 held responses and "again" are all still alive here. This download is
    // served only because the ones read to their end no longer count.
    EXPECT_EQ(Ask(api, "/api/export.csv").m_status, 200);
}

} // namespace
