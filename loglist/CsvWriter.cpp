#include "loglist/CsvWriter.h"

#include <cerrno>
#include <cstddef>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::string_view kHeader = "Start,End,Frequency(MHz),Level,Mode,Audio start,Audio Length,Infomation";

void AppendLine(std::string& out, std::string_view text)
{
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    out += "\r\n";
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string CsvText(const LogList& shown)
{
    std::string out;
    AppendLine(out, kHeader);
    std::string line;
    for (const LogItem& item : shown) {
        line.clear();
        for (int c = 0; c < kLogFieldCount; ++c) {
            if (c > 0)
                line += ',';
            const auto field = static_cast<std::size_t>(kColumnOrder[c]);
            if (field < item.size())
                line += item[field];
        }
        AppendLine(out, line);
    }
    return out;
}

CsvResult WriteCsvFile(const std::string& path, const LogList& shown)
{
    const std::string text = CsvText(shown);
    // O_NONBLOCK keeps a FIFO without a reader from holding the program; it changes nothing for a plain file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return CsvResult::CannotOpen;
    const bool written = WriteAll(fd, text);
    const bool closed = ::close(fd) == 0;
    return written && closed ? CsvResult::Success : CsvResult::CannotWrite;
}

std::string CsvResultMessage(CsvResult result, const std::string& path)
{
    switch (result) {
    case CsvResult::Success:
        return "success";
    case CsvResult::CannotOpen:
        return path + ":can not open";
    case CsvResult::CannotWrite:
        return path + ":can not write";
    }
    return "success";
}

bool CanOpenForReading(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
