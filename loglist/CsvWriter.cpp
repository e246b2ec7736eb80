#include "loglist/CsvWriter.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace {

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

void CsvPieces(const ShownLogs& shown, const std::function<void(std::string_view)>& write)
{
    std::string out;
    out.reserve(kCsvPieceBytes + 1024);
    AppendLine(out, kCsvHeader);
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
        if (out.size() >= kCsvPieceBytes) {
            write(out);
            out.clear();
        }
    }
    if (!out.empty())
        write(out);
}

std::string CsvText(const ShownLogs& shown)
{
    std::string text;
    CsvPieces(shown, [&text](std::string_view piece) { text += piece; });
    return text;
}

namespace {

// Writes text over the file at path itself: what the export always did, and what is left where a new file cannot
// be put in its place.
CsvResult WriteInPlace(const std::string& path, const std::string& text, IFileSystem& files)
{
    FileError error = FileError::None;
    std::unique_ptr<IFile> file = files.OpenWrite(path, FileLock::Unlocked, true, error);
    if (!file)
        return CsvResult::CannotOpen;
    const bool written = file->Truncate(0) && file->WriteAll(text.data(), text.size());
    const bool closed = file->Close();
    return written && closed ? CsvResult::Success : CsvResult::CannotWrite;
}

enum class NewFile { Written, Failed, CannotMake };

// Writes text to a new file beside path, puts it on the disk and moves it over path in one step, so the old export
// stays whole until the new one is. On any failure the new file is removed and the old one kept.
NewFile WriteAndReplace(const std::string& path, const std::string& text, IFileSystem& files)
{
    constexpr int kTries = 100;
    for (int n = 0; n < kTries; ++n) {
        const std::string temp = path + ".kolvane-" + std::to_string(n) + ".tmp";
        FileError error = FileError::None;
        std::unique_ptr<IFile> file = files.CreateNew(temp, error);
        if (!file) {
            // Left by another run, or being written by one: take the next name.
            if (error == FileError::Exists)
                continue;
            return NewFile::CannotMake;
        }
        const bool written = file->WriteAll(text.data(), text.size()) && file->Flush();
        const bool closed = file->Close();
        if (!written || !closed || !files.Replace(temp, path, error)) {
            files.Remove(temp);
            return NewFile::Failed;
        }
        return NewFile::Written;
    }
    return NewFile::CannotMake;
}

} // namespace

CsvResult WriteCsvFile(const std::string& path, const ShownLogs& shown, IFileSystem& files)
{
    return WriteTextFile(path, CsvText(shown), files);
}

CsvResult WriteTextFile(const std::string& path, const std::string& text, IFileSystem& files)
{
    const PathInfo here = files.Stat(path, false);
    // A device or a FIFO is written as it is; a file with other names too is written in place, so that every name
    // keeps showing the same export.
    if (here.kind == PathKind::Other || (here.kind == PathKind::Regular && here.links > 1))
        return WriteInPlace(path, text, files);
    if (here.kind == PathKind::Directory)
        return CsvResult::CannotOpen;
    switch (WriteAndReplace(path, text, files)) {
    case NewFile::Written:
        return CsvResult::Success;
    case NewFile::Failed:
        return CsvResult::CannotWrite;
    case NewFile::CannotMake:
        break;
    }
    // No new file can be made beside it (a folder this user may not write to, holding a file this user may). A
    // symbolic link is then left alone: writing through it would change a file somewhere else.
    if (here.kind == PathKind::Link)
        return CsvResult::CannotOpen;
    return WriteInPlace(path, text, files);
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

bool ExportExists(const std::string& path, IFileSystem& files)
{
    return files.Stat(path, false).kind != PathKind::None;
}
