#pragma once

#include <functional>
#include <string>

#include "fileio/IFileSystem.h"

// The access key of kolvane-web on an address other than the loopback address: 128 random bits from the system's
// random source as 32 lower-case hex digits, kept in a file only this user may read, made at the first start and
// read back on later ones.

// A new key. Returns false, key untouched, when the system gives no random bytes.
bool MakeAccessKey(std::string& key);

// Whether text is a key: 32 hex digits.
bool IsAccessKey(const std::string& text);

// Where the key of the archive at archivePath is kept: ARCHIVE.key beside it when that file is there or the folder
// may be written; else NAME.key (NAME the archive's file name) in configFolder. Empty when neither is possible
// (configFolder empty). On Windows always in configFolder (the user's application data), since a file there is
// the user's alone while one beside the archive takes the rights of the archive's folder.
std::string AccessKeyPath(IFileSystem& files, const std::string& archivePath, const std::string& configFolder);

// Reads the key kept at path, or makes one and keeps it there (readable and writable by this user alone; its
// folder made owner-only when missing, its parent made when missing). made tells which. Returns false with message
// set (one line, in the process's language) when the file holds no key, cannot be read, or a new key cannot be
// made or written whole; nothing is left half written.
bool LoadOrMakeAccessKey(IFileSystem& files, const std::string& path, std::string& key, bool& made,
                         std::string& message);
