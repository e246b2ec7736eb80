/*
 * Tests the two text-to-number readers and the one-decimal level formatter. ReadNumber is checked
 * against a table of texts: it must give the value of the longest decimal prefix, 0.0 when there
 * is none, and plus or minus infinity or zero when the value is out of range. ReadWholeNumber is
 * checked against the same table through each row's whole flag, and it must leave the caller's
 * value untouched when it refuses. The readers and FormatLevel are also run under a decimal-comma
 * C locale, to show that they still use the point.
 */
#include "decode/TextNumber.h"
#include "tests/support/CaseName.h"

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

struct ReadNumberCase {
    const char* name;
    std::string_view text;
    double expected;
    // Defaults to false, so a row given only three values is one that ReadWholeNumber must refuse,
    // like "145.000000MHz" or "-80 ".
    bool whole = false; // the text is one number and nothing else
};

constexpr double kInf = std::numeric_limits<double>::infinity();

// Each row drives both tests; for example "1e+" reads as 1.0 because the exponent with no digits
// is left unread, so that text is not whole.
const ReadNumberCase kReadNumberCases[] = {
    {"Integer", "145", 145.0, true},
    {"Negative", "-56.5", -56.5, true},
    {"PlusSign", "+3", 3.0, true},
    {"LeadingWhiteSpace", " \t\n\v\f\r7.25", 7.25},
    {"TrailingText", "145.000000MHz", 145.0},
    {"TrailingBlank", "-80 ", -80.0},
    {"FieldPaddedLeft", "   0.100000", 0.1},
    {"LeadingZeros", "00012.50", 12.5, true},
    {"NoIntegerPart", ".5", 0.5, true},
    {"NoFraction", "5.", 5.0, true},
    {"Exponent", "1.5e+2", 150.0, true},
    {"CapitalExponent", "25E-1", 2.5, true},
    {"ExponentWithoutDigits", "1e", 1.0},
    {"ExponentSignWithoutDigits", "1e+", 1.0},
    {"PointAlone", ".", 0.0},
    {"SignAlone", "-", 0.0},
    {"SignThenPoint", "-.", 0.0},
    {"Empty", "", 0.0},
    {"OnlyBlanks", "   ", 0.0},
    {"Letters", "abc", 0.0},
    {"Infinity", "inf", 0.0},
    {"NotANumber", "nan", 0.0},
    {"HexStopsAtX", "0x1A", 0.0},
    {"CommaIsNoPoint", "3,5", 3.0},
    {"BlankAfterSign", "- 5", 0.0},
    {"SecondPointStops", "1.2.3", 1.2},
    {"TimeTextReadsHours", "01:02:05:50", 1.0},
    {"Overflow", "1e400", kInf, true},
    {"NegativeOverflow", "-1e400", -kInf, true},
    {"OverflowByDigits", "1e99999999999999999999", kInf, true},
    {"Underflow", "1e-400", 0.0, true},
    {"SmallFractionUnderflow", "0.000001e-320", 0.0, true},
    {"Subnormal", "4.9406564584124654e-324", std::numeric_limits<double>::denorm_min(), true},
    {"ManyDigits", "123456789012345678901234567890", 1.2345678901234568e29, true},
};

class ReadNumberTest : public testing::TestWithParam<ReadNumberCase> {};

TEST_P(ReadNumberTest, ReadNumber_Text_GivesLongestDecimalPrefix)
{
    // EXPECT_EQ compares doubles exactly, so "Subnormal" and "ManyDigits" must land on the very
    // double their literal names; -0.0 equals 0.0 here, so the sign of a zero result is not
    // checked.
    EXPECT_EQ(ReadNumber(GetParam().text), GetParam().expected);
}

// A whole number is what ReadNumber reads with nothing left over; anything else leaves the value alone.
TEST_P(ReadNumberTest, ReadWholeNumber_Text_OnlyANumberWithNothingAround)
{
    // Starts at 42.0, which no row expects, so a refused text that still wrote to value would show
    // up.
    double value = 42.0;
    EXPECT_EQ(ReadWholeNumber(GetParam().text, value), GetParam().whole);
    EXPECT_EQ(value, GetParam().whole ? GetParam().expected : 42.0);
}

// Each row of kReadNumberCases becomes one instance of both tests above.
INSTANTIATE_TEST_SUITE_P(TextNumber, ReadNumberTest, testing::ValuesIn(kReadNumberCases), CaseName());

TEST(TextNumber, ReadNumber_TextNotEndedByZero_StopsAtTheViewsEnd)
{
    const char text[] = "12345";
    // The view covers only "12", so the reader must stop at its size and not run on into the '3'
    // that follows in memory; the empty view starts at '5' and must still read 0.0.
    EXPECT_EQ(ReadNumber(std::string_view(text, 2)), 12.0);
    EXPECT_EQ(ReadNumber(std::string_view(text + 4, 0)), 0.0);
}

// Switches the C library to the first decimal-comma locale installed, for as long as it lives; found() is
// nullptr when there is none.
class DecimalCommaLocale {
public:
    // Copies the current locale's name before any change, since the pointer setlocale returns may
    // be overwritten by the next call.
    DecimalCommaLocale() : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        // Names are tried in order and the first one the C library accepts is kept; a name that is
        // not installed returns nullptr and leaves the locale as it was.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                m_found = name;
                break;
            }
        }
    }
    // Runs when the scope ends, also when the test skips or an assertion leaves early, so the
    // process always gets its previous locale back.
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    // Copying is deleted so that only one object restores the saved locale.
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    const char* found() const { return m_found; }

private:
    std::string m_previous;
    // Points at one of the string literals in the constructor's list, so it stays valid for as
    // long as the program runs.
    const char* m_found = nullptr;
};

// The user's regional settings must not turn "." into something else.
TEST(TextNumber, ReadNumber_DecimalCommaLocale_StillReadsPoint)
{
    // Results are kept outside the inner block so the assertions run only after the locale has
    // been restored.
    double value = 0.0;
    double withExponent = 0.0;
    bool commaLocale = false;
    {
        const DecimalCommaLocale locale;
        if (locale.found() == nullptr)
            GTEST_SKIP() << "no decimal-comma locale is installed";
        // Confirms that the switch really changed the C library's decimal point; a locale that
        // accepted the name but kept '.' would prove nothing, so the assertion below fails on it.
        commaLocale = *std::localeconv()->decimal_point == ',';
        value = ReadNumber("-56.5");
        withExponent = ReadNumber("2.5e1");
    }
    ASSERT_TRUE(commaLocale);
    EXPECT_EQ(value, -56.5);
    EXPECT_EQ(withExponent, 25.0);
}

// expected is the exact text, padding included: 0.25 is exact in binary, so " 0.2" shows the tie
// going to the even digit, and 9.96 carries over to "10.0".
struct FormatLevelCase {
    const char* name;
    double value;
    const char* expected;
};

// What "%4.1lf" prints, which the level edits showed before and ReadNumber reads back.
const FormatLevelCase kFormatLevelCases[] = {
    {"Zero", 0.0, " 0.0"},
    {"NegativeZero", -0.0, "-0.0"},
    {"PaddedToFourPlaces", 5.0, " 5.0"},
    {"FourPlacesUnpadded", 12.5, "12.5"},
    {"LowestLevelBound", -180.0, "-180.0"},
    {"TypicalLevel", -56.5, "-56.5"},
    {"RoundsToOneDecimal", -80.04, "-80.0"},
    {"RoundsUp", 9.96, "10.0"},
    {"TiesToEven", 0.25, " 0.2"},
    {"Large", 123456.0, "123456.0"},
    {"Infinity", std::numeric_limits<double>::infinity(), " inf"},
    {"NegativeInfinity", -std::numeric_limits<double>::infinity(), "-inf"},
};

class FormatLevelTest : public testing::TestWithParam<FormatLevelCase> {};

TEST_P(FormatLevelTest, FormatLevel_Value_PrintsOneDecimalWithAPoint)
{
    // An exact string comparison, so the padding space and the "inf" spelling both count.
    EXPECT_EQ(FormatLevel(GetParam().value), GetParam().expected);
}

// A decimal-comma locale must not give "-56,5", which the level edits would read as -56.
TEST_P(FormatLevelTest, FormatLevel_DecimalCommaLocale_StillPrintsPoint)
{
    std::string text;
    {
        const DecimalCommaLocale locale;
        if (locale.found() == nullptr)
            GTEST_SKIP() << "no decimal-comma locale is installed";
        // FormatLevel runs while the comma locale is active; text is compared only after the
        // locale is restored.
        text = FormatLevel(GetParam().value);
    }
    EXPECT_EQ(text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(TextNumber, FormatLevelTest, testing::ValuesIn(kFormatLevelCases), CaseName());

} // namespace
