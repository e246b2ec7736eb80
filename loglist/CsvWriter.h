#pragma once

#include <string>

#include "decode/LogItem.h"
#include "fileio/IFileSystem.h"

enum class CsvResult { Success, CannotOpen, CannotWrite };

// The exact bytes of the export file for the shown items: the header line, then one line per item with its fields
// in column order joined by "," (nothing quoted), every line ending in CR LF. A line feed inside a field comes out
// as CR LF too, as the text-mode file the export has always been would have it.
std::string CsvText(const LogList& shown);

// Creates or empties the file at path and writes CsvText(shown) to it. Returns CannotOpen, having written nothing,
// when the file cannot be opened for writing; CannotWrite when a write or the close fails after it was opened (the
// file then holds what got through); Success otherwise.
CsvResult WriteCsvFile(const std::string& path, const LogList& shown, IFileSystem& files = IFileSystem::Native());

// The message the user sees after WriteCsvFile on path: "success", "%s:can not open" or "%s:can not write".
std::string CsvResultMessage(CsvResult result, const std::string& path);

// The existence test before the overwrite question: true when path can be opened for reading (and was closed
// again); false when it cannot, as when it does not exist.
bool CanOpenForReading(const std::string& path, IFileSystem& files = IFileSystem::Native());
