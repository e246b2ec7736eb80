/*
 * Checks how CCliLoadView::ShowMessage adds a message to the report it was given. The recording's
 * path is put in front, followed by ": ", unless the text already starts with exactly that path
 * followed directly by a colon. A longer name that only begins with the path, or the path with no
 * colon after it, still gets the prefix.
 */
#include "cli/CliLoadView.h"
#include "tests/support/CaseName.h"

#include <string>

#include <gtest/gtest.h>

namespace {

struct MessageCase {
    const char* name;
    const char* text;
    const char* line; // what the report gets
};

const MessageCase kMessageCases[] = {
    {"Plain_GetsThePath", "No data", "rec.wav: No data\n"},
    {"NamesThePath_Unchanged", "rec.wav: can not open", "rec.wav: can not open\n"},
    {"NamesThePathNoBlank_Unchanged", "rec.wav:can not write", "rec.wav:can not write\n"},
    {"NamesAnotherPath_GetsThePath", "other.wav: can not open", "rec.wav: other.wav: can not open\n"},
    {"LongerNameStartingWithThePath_GetsThePath", "rec.wav.bak: in use", "rec.wav: rec.wav.bak: in use\n"},
    {"ThePathWithoutColon_GetsThePath", "rec.wav is odd", "rec.wav: rec.wav is odd\n"},
};

class CliMessageTest : public testing::TestWithParam<MessageCase> {};

TEST_P(CliMessageTest, ShowMessage_PathPrintedOnce)
{
    const std::string path = "rec.wav";
    std::string report = "trace\n";
    const CLogFilter filter;
    const LogList all;
    LogIndexList shown;
    Console console;
    // The filter, the lists and the console are left empty. The report starts with "trace\n", so
    // the check also shows that the message is appended after the existing text and does not
    // replace it.
    CCliLoadView view(path, report, filter, all, shown, console);
    view.ShowMessage(GetParam().text);
    EXPECT_EQ(report, std::string("trace\n") + GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(CliLoadView, CliMessageTest, testing::ValuesIn(kMessageCases), CaseName());

} // namespace
