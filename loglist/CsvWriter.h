#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "decode/LogItem.h"
#include "loglist/ShownLogs.h"
#include "fileio/IFileSystem.h"

#include <string_view>

enum class CsvResult { Success, CannotOpen, CannotWrite };

// The export's header line, without its line end.
inline constexpr std::string_view kCsvHeader =
    "Start,End,Frequency(MHz),Level,Mode,Audio start,Audio Length,Infomation";

// The exact bytes of the export file for the shown items: the header line, then one line per item with its fields
// in column order joined by "," (nothing quoted), every line ending in CR LF. A line feed inside a field comes out
// as CR LF too, as the text-mode file the export has always been would have it.
std::string CsvText(const ShownLogs& shown);
// CsvText(shown) handed to write in pieces of about kCsvPieceBytes, in order, so that a long list is written out
// without its whole text in memory.
inline constexpr std::size_t kCsvPieceBytes = 64 * 1024;
void CsvPieces(const ShownLogs& shown, const std::function<void(std::string_view)>& write);

// Writes CsvText(shown) as the file at path. The text goes to a new file beside it, which is put on the disk and
// then takes the old file's place (and permission bits) in one step: a failure, a full disk or a kill at any moment
// leaves the old export whole. A symbolic link at path is replaced itself, never written through. Where no new file
// can be made beside it (a folder this user may not write to), or the file has other hard links, or it is a device
// or FIFO, the file is written in place. Returns CannotOpen, having written nothing, when the file cannot be opened
// for writing (a folder, a link that cannot be replaced); CannotWrite when writing failed (the old file is then
// kept, except in place, where it holds what got through); Success otherwise.
CsvResult WriteCsvFile(const std::string& path, const ShownLogs& shown, IFileSystem& files = IFileSystem::Native());
// WriteCsvFile for any text: the same new-file-then-replace, the same fallbacks and results. The program's other
// files of its own (the clip list) are written with it.
CsvResult WriteTextFile(const std::string& path, const std::string& text, IFileSystem& files = IFileSystem::Native());

// The message the user sees after WriteCsvFile on path: "success", "%s:can not open" or "%s:can not write".
std::string CsvResultMessage(CsvResult result, const std::string& path);

// The existence test before the overwrite question: true when anything at all is at path (a file that may not be
// read, a folder, a symbolic link whose target is missing), looked at without opening it.
bool ExportExists(const std::string& path, IFileSystem& files = IFileSystem::Native());
