/*
 * Tests the CSV export of the shown log rows. CsvText gives the exact bytes, and CsvPieces gives
 * the same text in bounded pieces of whole lines. WriteCsvFile writes the text to a path on the
 * real disk or on a file system in memory. The in-memory cases check when the export is written in
 * place or refused, and that no temporary file is left behind. CsvResultMessage turns each result
 * into a message with the path.
 */
#include "loglist/CsvWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/MemoryFileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/loglist/LogItems.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/CaseName.h"

namespace {

// Every line, the header included, ends in CRLF.
const std::string kHeader = "Start,End,Frequency(MHz),Level,Mode,Audio start,Audio Length,Infomation\r\n";

struct CsvCase {
    const char* name;
    LogList shown;
    std::string expected;
};

// Fields are written without quoting: a comma or quote in the information stays bare, and % signs
// are copied as they are. A line feed inside a field becomes CRLF. Items with no audio length
// given get MakeItem's "  5.250".
const CsvCase kCsvCases[] = {
    {"NothingShown_HeaderOnly", {}, kHeader},
    {"TwoItems_ColumnOrderInformationLast",
     {MakeItem("P25", "-056", " 145.000000", "NAC:0x293 "), MakeItem("EJ-47", "-100", " 351.281250", "", "  3.487")},
     kHeader + "2024/05/01 12:34:56,2024/05/01 12:35:01, 145.000000,-056,P25,00:00:04:87,  5.250,NAC:0x293 \r\n"
               "2024/05/01 12:34:56,2024/05/01 12:35:01, 351.281250,-100,EJ-47,00:00:04:87,  3.487,\r\n"},
    {"CommaQuoteAndPercent_Unquoted",
     {MakeItem("ANALOG", "-001", " 145.000000", "NFM CTCSS:8,5 \"%s%%d\"")},
     kHeader + "2024/05/01 12:34:56,2024/05/01 12:35:01, 145.000000,-001,ANALOG,00:00:04:87,  5.250,"
               "NFM CTCSS:8,5 \"%s%%d\"\r\n"},
    {"LineFeedInField_BecomesCrLf",
     {MakeItem("ANALOG", "-001", " 145.000000", "NFM CTCSS:a\nb")},
     kHeader + "2024/05/01 12:34:56,2024/05/01 12:35:01, 145.000000,-001,ANALOG,00:00:04:87,  5.250,"
               "NFM CTCSS:a\r\nb\r\n"},
};

class CsvTextTest : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvTextTest, CsvText_Items_ExactBytes)
{
    EXPECT_EQ(CsvText(GetParam().shown), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(CsvWriter, CsvTextTest, testing::ValuesIn(kCsvCases), CaseName());

TEST(CsvWriter, CsvPieces_LongList_WholeLinesInBoundedPiecesOfTheShownRowsOnly)
{
    // Every third item shown, each line telling its own item.
    LogList all;
    LogIndexList rows;
    // 6000 items with every third shown gives 2000 rows, enough for several pieces; each row's CC
    // number is its index in all, so a wrong or missing row shows in the joined text.
    for (int i = 0; i < 6000; ++i) {
        all.push_back(MakeItem("DMR", "-056", " 145.000000", "CC:" + std::to_string(i)));
        if (i % 3 == 0)
            rows.push_back(static_cast<std::uint32_t>(i));
    }
    std::vector<std::string> pieces;
    // ShownLogs pairs all items with the shown indices, so only those rows are written.
    CsvPieces(ShownLogs(all, rows), [&](std::string_view piece) { pieces.emplace_back(piece); });
    ASSERT_GT(pieces.size(), 1u);
    std::string joined;
    for (const std::string& piece : pieces) {
        // A piece ends only at a line end, so the test allows it up to 200 bytes past
        // kCsvPieceBytes.
        EXPECT_LE(piece.size(), kCsvPieceBytes + 200);
        ASSERT_GE(piece.size(), 2u);
        EXPECT_EQ(piece.substr(piece.size() - 2), "\r\n");
        joined += piece;
    }
    std::string expected = kHeader;
    for (const std::uint32_t i : rows)
        expected +=
            "2024/05/01 12:34:56,2024/05/01 12:35:01, 145.000000,-056,DMR,00:00:04:87,  5.250,CC:" + std::to_string(i) +
            "\r\n";
    EXPECT_EQ(joined, expected);
}

TEST(CsvWriter, WriteCsvFile_ReplacesFileWithCsvText)
{
    TempDir folder;
    const std::string path = folder.File("x.csv");
    {
        std::ofstream old(path, std::ios::binary);
        // The old file is longer than the export, so an exact match shows the file was replaced
        // rather than written over its start.
        old << std::string(5000, 'z');
    }
    const LogList shown = {MakeItem("DMR"), MakeItem("P25")};
    ASSERT_EQ(WriteCsvFile(path, shown), CsvResult::Success);
    EXPECT_EQ(ReadWholeFile(path), CsvText(shown));
}

TEST(CsvWriter, WriteCsvFile_MissingFolder_CannotOpenCreatesNothing)
{
    TempDir folder;
    const std::string path = folder.File("no-such-folder/x.csv");
    EXPECT_EQ(WriteCsvFile(path, LogList{MakeItem("DMR")}), CsvResult::CannotOpen);
    // The failed open leaves no file; the message is the path, a colon, and the reason.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(CsvResultMessage(CsvResult::CannotOpen, path), path + ":can not open");
}

TEST(CsvWriter, WriteCsvFile_DeviceFull_ReportsCannotWrite)
{
    // Writing to /dev/full always fails for lack of space where that device exists.
    if (!ExportExists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    EXPECT_EQ(WriteCsvFile("/dev/full", LogList{MakeItem("DMR")}), CsvResult::CannotWrite);
    EXPECT_EQ(CsvResultMessage(CsvResult::CannotWrite, "/dev/full"), "/dev/full:can not write");
    EXPECT_EQ(CsvResultMessage(CsvResult::Success, "/dev/full"), "success");
}

TEST(CsvWriter, ExportExists_OnlyWhatExists)
{
    TempDir folder;
    const std::string path = folder.File("x.csv");
    EXPECT_FALSE(ExportExists(path));
    // ExportExists only looks: the file is still absent after the call.
    EXPECT_FALSE(std::filesystem::exists(path)) << "the test must not create the file";
    std::ofstream(path) << "a";
    EXPECT_TRUE(ExportExists(path));
}

// Where the export cannot be put in place of the old file as a new file, the old file is written itself, as the
// export always was; a symbolic link is then refused rather than written through.
struct PlaceCase {
    const char* name;
    std::function<void(MemoryFileSystem&)> setup;
    CsvResult result;
    std::function<void(MemoryFileSystem&, const std::string& text)> check;
};

const PlaceCase kPlaceCases[] = {
    {"HardLinked_WrittenInPlaceSoBothNamesSeeIt",
     [](MemoryFileSystem& f) {
         // A hard-linked file is written in place, so both names still share the new text.
         f.AddFile("dir/x.csv", "OLD");
         f.AddHardLink("dir/x.csv", "dir/other-name.csv");
     },
     CsvResult::Success,
     [](MemoryFileSystem& f, const std::string& text) { EXPECT_EQ(f.Contents("dir/other-name.csv"), text); }},
    {"ReadOnlyFolderWritableFile_WrittenInPlace",
     [](MemoryFileSystem& f) {
         f.AddFile("dir/x.csv", "OLD");
         // 0555 takes write permission from the folder, so no new file can be made beside x.csv.
         f.SetMode("dir", 0555);
     },
     CsvResult::Success,
     [](MemoryFileSystem& f, const std::string& text) { EXPECT_EQ(f.Contents("dir/x.csv"), text); }},
    {"LinkInReadOnlyFolder_RefusedTargetUntouched",
     [](MemoryFileSystem& f) {
         f.AddFile("theirs.csv", "THEIRS");
         f.AddLink("dir/x.csv", "theirs.csv");
         // The link sits in a folder where no new file can be made, and it must be refused rather
         // than written through.
         f.SetMode("dir", 0555);
     },
     CsvResult::CannotOpen,
     [](MemoryFileSystem& f, const std::string&) { EXPECT_EQ(f.Contents("theirs.csv"), "THEIRS"); }},
    {"Folder_Refused", [](MemoryFileSystem& f) { f.AddDir("dir/x.csv"); }, CsvResult::CannotOpen,
     [](MemoryFileSystem& f, const std::string&) { EXPECT_EQ(f.Stat("dir/x.csv", false).kind, PathKind::Directory); }},
    {"FullDiskInPlace_ReportsCannotWrite",
     [](MemoryFileSystem& f) {
         f.AddFile("dir/x.csv", "OLD");
         f.SetMode("dir", 0555);
         // Three bytes cannot hold the export, so the in-place write fails.
         f.SetSpaceLeft(3);
     },
     CsvResult::CannotWrite, [](MemoryFileSystem&, const std::string&) {}},
};

class PlaceTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceTest, WriteCsvFile_WhereNoNewFileFits_WritesInPlaceOrRefuses)
{
    const PlaceCase& c = GetParam();
    MemoryFileSystem files;
    c.setup(files);
    const LogList shown = {MakeItem("DMR")};
    EXPECT_EQ(WriteCsvFile("dir/x.csv", shown, files), c.result);
    c.check(files, CsvText(shown));
    // Whatever the outcome, no temporary file may remain anywhere in the file system.
    for (const std::string& path : files.Paths())
        EXPECT_FALSE(IsTempFileName(std::filesystem::path(path).filename().string())) << path << " was left behind";
}

INSTANTIATE_TEST_SUITE_P(CsvWriter, PlaceTest, testing::ValuesIn(kPlaceCases), CaseName());

// A name as long as a folder takes (here 250 bytes) still gets its new file beside it: the temporary name does not
// grow with it. A full disk then leaves the old export whole instead of cutting it in place.
TEST(CsvWriter, LongName_FullDisk_OldExportKept)
{
    MemoryFileSystem files;
    // "dir/" plus 246 letters plus ".csv" gives a 250-byte file name, and the temporary name
    // beside it must not be longer.
    const std::string path = "dir/" + std::string(246, 'r') + ".csv";
    files.AddFile(path, "OLD");
    files.SetSpaceLeft(3);
    const LogList shown = {MakeItem("DMR")};
    EXPECT_EQ(WriteCsvFile(path, shown, files), CsvResult::CannotWrite);
    EXPECT_EQ(files.Contents(path), "OLD");
    // Only the folder and the old export remain: the failed new file is gone and the old one was
    // not cut in place.
    EXPECT_EQ(files.Paths(), (std::vector<std::string>{"dir", path}));
    // With SetSpaceLeft(-1) the same write succeeds and replaces the content.
    files.SetSpaceLeft(-1);
    EXPECT_EQ(WriteCsvFile(path, shown, files), CsvResult::Success);
    EXPECT_EQ(files.Contents(path), CsvText(shown));
}

} // namespace
