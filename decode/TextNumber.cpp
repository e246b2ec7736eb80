#include "decode/TextNumber.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Large enough to push any digit string out of range, small enough never to overflow while it is accumulated.
constexpr long kExponentClamp = 100000;

// ReadNumber's reading; length, when given, gets how many bytes of text it took (white space included), 0 when
// no number was there.
double Read(std::string_view text, std::size_t* length)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && IsSpace(*p))
        ++p;

    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }

    // The number's body starts after the sign because from_chars refuses a leading '+'.
    const char* const body = p;
    // Decimal position of the first significant digit relative to the point: tells an overflow from an underflow
    // when from_chars gives up on the range.
    long magnitude = 0;
    bool sawDigit = false;
    bool sawSignificant = false;
    while (p != end && IsDigit(*p)) {
        sawDigit = true;
        if (*p != '0')
            sawSignificant = true;
        if (sawSignificant && magnitude < kExponentClamp)
            ++magnitude;
        ++p;
    }
    if (p != end && *p == '.') {
        ++p;
        while (p != end && IsDigit(*p)) {
            sawDigit = true;
            if (!sawSignificant) {
                if (*p != '0')
                    sawSignificant = true;
                else if (magnitude > -kExponentClamp)
                    --magnitude;
            }
            ++p;
        }
    }
    if (length != nullptr)
        *length = 0;
    if (!sawDigit)
        return 0.0;

    // An exponent counts only with at least one digit: "1e" and "1e+" read as 1.
    if (p != end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool expNegative = false;
        if (q != end && (*q == '+' || *q == '-')) {
            expNegative = *q == '-';
            ++q;
        }
        if (q != end && IsDigit(*q)) {
            long exponent = 0;
            while (q != end && IsDigit(*q)) {
                if (exponent < kExponentClamp)
                    exponent = exponent * 10 + (*q - '0');
                ++q;
            }
            magnitude += expNegative ? -exponent : exponent;
            p = q;
        }
    }

    if (length != nullptr)
        *length = static_cast<std::size_t>(p - text.data());
    double value = 0.0;
    const auto [stop, error] = std::from_chars(body, p, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range)
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (error != std::errc() || stop != p)
        value = 0.0;
    return negative ? -value : value;
}

} // namespace

double ReadNumber(std::string_view text)
{
    return Read(text, nullptr);
}

bool ReadWholeNumber(std::string_view text, double& value)
{
    if (text.empty() || IsSpace(text.front()))
        return false;
    std::size_t length = 0;
    const double read = Read(text, &length);
    if (length != text.size())
        return false;
    value = read;
    return true;
}

std::string FormatLevel(double value)
{
    char digits[400]; // room for the largest double in fixed notation
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1);
    std::string text(digits, result.ec == std::errc() ? result.ptr : digits);
    if (text.size() < 4)
        text.insert(0, 4 - text.size(), ' ');
    return text;
}
