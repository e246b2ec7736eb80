#pragma once

#include <string>
#include <string_view>

// Reads a number from the start of a text the way every field and edit of the program is read: leading white space
// skipped, then the longest prefix that forms a decimal number (sign, digits, "." and fraction, exponent) gives the
// value, with "." as the decimal point whatever the user's regional settings. Text without such a prefix gives
// 0.0; nothing is ever reported. As the C library's conversion does, a number beyond the range of double gives
// infinity of its sign and one below the smallest subnormal gives zero.
double ReadNumber(std::string_view text);

// Whether text is one number in the form ReadNumber reads and nothing else: no white space or other text before or
// after it. Sets value to what ReadNumber gives for it when it is; leaves value alone when it is not.
bool ReadWholeNumber(std::string_view text, double& value);

// A level bound as the level edits show it: "%4.1lf" (one decimal, right-aligned in four places) with "." as the
// decimal point whatever the user's regional settings, so that ReadNumber reads it back. Never fails; infinity
// and NaN give " inf", "-inf" and " nan" as printf does.
std::string FormatLevel(double value);
