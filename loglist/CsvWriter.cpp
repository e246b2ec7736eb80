#include "loglist/CsvWriter.h"

#include <cstddef>
#include <memory>
#include <string_view>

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

CsvResult WriteCsvFile(const std::string& path, const LogList& shown, IFileSystem& files)
{
    const std::string text = CsvText(shown);
    FileError error = FileError::None;
    std::unique_ptr<IFile> file = files.OpenWrite(path, FileLock::Unlocked, true, error);
    if (!file)
        return CsvResult::CannotOpen;
    const bool written = file->Truncate(0) && file->WriteAll(text.data(), text.size());
    const bool closed = file->Close();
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

bool CanOpenForReading(const std::string& path, IFileSystem& files)
{
    FileError error = FileError::None;
    return files.OpenRead(path, FileLock::Unlocked, error) != nullptr;
}
