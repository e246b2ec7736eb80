#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/archive/ArchiveFixtures.h"

// The archive tests' look at files and databases from outside the archive's code.
namespace archive_test {

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The number of items a search of the archive at path finds.
inline std::size_t SearchAllOf(const std::string& path)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(path, CArchive::Access::Search, error);
    EXPECT_TRUE(archive) << error;
    return archive ? Search(*archive, CArchiveFilter()).size() : 0;
}

inline bool RunSql(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    bool ok =
        sqlite3_open(path.c_str(), &db) == SQLITE_OK && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace archive_test
