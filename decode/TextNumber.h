#pragma once

#include <string_view>

// Reads a number from the start of a text the way every field and edit of the program is read: leading white space
// skipped, then the longest prefix that forms a decimal number (sign, digits, "." and fraction, exponent) gives the
// value, with "." as the decimal point whatever the user's regional settings. Text without such a prefix gives
// 0.0; nothing is ever reported. As the C library's conversion does, a number beyond the range of double gives
// infinity of its sign and one below the smallest subnormal gives zero.
double ReadNumber(std::string_view text);
