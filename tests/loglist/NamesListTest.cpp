/*
 * Tests NamesList(names, shown, indent). It puts each of the first `shown` names on its own line,
 * starting with a newline and the indent, then adds "... and N more" for any remaining names. No
 * names gives an empty string, and exactly `shown` names gives no count line.
 */
#include "loglist/NamesList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/CaseName.h"

namespace {

struct NamesCase {
    const char* name;
    std::vector<std::string> names;
    // This is the largest number of names written out in full, and it may be zero.
    std::size_t shown;
    const char* indent;
    std::string expected;
};

const NamesCase kNamesCases[] = {
    {"NoNamesNoLines", {}, 10, "  ", ""},
    {"FewerThanShownAllNamed", {"a.wav", "b.wav"}, 10, "  ", "\n  a.wav\n  b.wav"},
    {"ExactlyShownNoMoreLine", {"a", "b", "c"}, 3, "  ", "\n  a\n  b\n  c"},
    {"OneOverShownCounted", {"a", "b", "c"}, 2, "  ", "\n  a\n  b\n  ... and 1 more"},
    {"NoIndent", {"x", "y", "z", "w"}, 1, "", "\nx\n... and 3 more"},
    {"NoneShownOnlyTheCount", {"a", "b"}, 0, "  ", "\n  ... and 2 more"},
};

class NamesListTest : public testing::TestWithParam<NamesCase> {};

TEST_P(NamesListTest, NamesList_NamesTheFirstAndCountsTheRest)
{
    const NamesCase& c = GetParam();
    EXPECT_EQ(NamesList(c.names, c.shown, c.indent), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NamesListTest, testing::ValuesIn(kNamesCases), CaseName());

} // namespace
