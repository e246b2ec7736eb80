/*
 * Writes the list export and the program's other text files. CsvPieces builds the header and one
 * line per item, with fields in kColumnOrder joined by commas and nothing quoted. It hands the
 * buffer to write each time it reaches kCsvPieceBytes, and CsvText collects those pieces into one
 * string. WriteTextFile removes leftovers in the target's folder, then writes through CWholeFile:
 * Open, WriteAll, then Keep, or Drop on a failed write.
 */
#include "loglist/CsvWriter.h"

#include <cstddef>
#include <memory>
#include <string_view>

#include "fileio/WholeFile.h"

namespace {

void AppendLine(std::string& out, std::string_view text)
{
    // Every LF gets a CR before it, whatever precedes it, and the line is closed with CR LF.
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
            // An item with fewer fields still gets all its commas; a missing field is written as
            // empty.
            if (field < item.size())
                line += item[field];
        }
        AppendLine(out, line);
        // Pieces are cut only after whole lines, so a line is never split. A piece can exceed
        // kCsvPieceBytes by up to one line, and the reserve's extra 1024 bytes covers short lines.
        if (out.size() >= kCsvPieceBytes) {
            write(out);
            out.clear();
        }
    }
    // The header is always in out, so write runs at least once, even for an empty list.
    if (!out.empty())
        write(out);
}

std::string CsvText(const ShownLogs& shown)
{
    std::string text;
    CsvPieces(shown, [&text](std::string_view piece) { text += piece; });
    return text;
}

CsvResult WriteCsvFile(const std::string& path, const ShownLogs& shown, IFileSystem& files)
{
    return WriteTextFile(path, CsvText(shown), files);
}

CsvResult WriteTextFile(const std::string& path, const std::string& text, IFileSystem& files)
{
    // Whatever an earlier export into this folder left behind when it was killed goes first.
    RemoveLeftovers(FolderOf(path), files);
    CWholeFile out(files);
    FileError error = FileError::None;
    IFile* file = out.Open(path, FileLock::Unlocked, error);
    // Nothing has been written yet, so the old file is untouched.
    if (file == nullptr)
        return CsvResult::CannotOpen;
    if (!file->WriteAll(text.data(), text.size())) {
        out.Drop();
        return CsvResult::CannotWrite;
    }
    // Even a full write fails if Keep cannot put the new file in place.
    return out.Keep(error) ? CsvResult::Success : CsvResult::CannotWrite;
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
    // Reached only for a value outside the three enumerators, which gets the success text.
    return "success";
}

bool ExportExists(const std::string& path, IFileSystem& files)
{
    // Any kind other than PathKind::None counts as present.
    return files.Stat(path, false).kind != PathKind::None;
}
