#include "loglist/CsvWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/loglist/LogItems.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/CaseName.h"

namespace {

const std::string kHeader = "Start,End,Frequency(MHz),Level,Mode,Audio start,Audio Length,Infomation\r\n";

struct CsvCase {
    const char* name;
    LogList shown;
    std::string expected;
};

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

TEST(CsvWriter, WriteCsvFile_ReplacesFileWithCsvText)
{
    TempDir folder;
    const std::string path = folder.File("x.csv");
    {
        std::ofstream old(path, std::ios::binary);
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
    EXPECT_EQ(WriteCsvFile(path, {MakeItem("DMR")}), CsvResult::CannotOpen);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(CsvResultMessage(CsvResult::CannotOpen, path), path + ":can not open");
}

TEST(CsvWriter, WriteCsvFile_DeviceFull_ReportsCannotWrite)
{
    if (!ExportExists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    EXPECT_EQ(WriteCsvFile("/dev/full", {MakeItem("DMR")}), CsvResult::CannotWrite);
    EXPECT_EQ(CsvResultMessage(CsvResult::CannotWrite, "/dev/full"), "/dev/full:can not write");
    EXPECT_EQ(CsvResultMessage(CsvResult::Success, "/dev/full"), "success");
}

TEST(CsvWriter, ExportExists_OnlyWhatExists)
{
    TempDir folder;
    const std::string path = folder.File("x.csv");
    EXPECT_FALSE(ExportExists(path));
    EXPECT_FALSE(std::filesystem::exists(path)) << "the test must not create the file";
    std::ofstream(path) << "a";
    EXPECT_TRUE(ExportExists(path));
}

} // namespace
