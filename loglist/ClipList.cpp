#include "loglist/ClipList.h"

#include <cctype>
#include <cstdio>

#include "loglist/CsvField.h"
#include "loglist/CsvWriter.h"

namespace {

std::string Stem(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// The Start text's digits as YYYYMMDD-hhmmss.
std::string StartStamp(const std::string& start)
{
    std::string digits;
    for (const char c : start) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
    }
    if (digits.size() <= 8)
        return digits;
    return digits.substr(0, 8) + "-" + digits.substr(8);
}

} // namespace

std::string ClipFileName(const std::string& recordingPath, std::size_t row, const LogItem& item)
{
    char number[32];
    std::snprintf(number, sizeof number, "%04zu", row);
    std::string frequency;
    for (const char c : item[LogFrequency]) {
        if (c != ' ')
            frequency += c;
    }
    std::string mode = item[LogMode];
    for (char& c : mode) {
        if (c == '/')
            c = '-';
    }
    return Stem(recordingPath) + "_" + number + "_" + StartStamp(item[LogStart]) + "_" + frequency + "_" + mode +
           ".wav";
}

std::string ClipListHeader()
{
    return "Clip," + std::string(kCsvHeader) + "\r\n";
}

std::string ClipListLine(const std::string& clipName, const LogItem& item)
{
    std::string line;
    AppendCsvField(line, clipName);
    for (int c = 0; c < kLogFieldCount; ++c) {
        line += ',';
        AppendCsvField(line, item[static_cast<std::size_t>(kColumnOrder[c])]);
    }
    return line + "\r\n";
}
