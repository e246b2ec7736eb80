#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Puts a fuzz input into a file of its own, so the file reader and the load see it as a real recording. The file is
// removed when the object goes away.
class CFuzzFile {
public:
    CFuzzFile(const uint8_t* data, size_t size);
    ~CFuzzFile();
    CFuzzFile(const CFuzzFile&) = delete;
    CFuzzFile& operator=(const CFuzzFile&) = delete;

    const std::string& Path() const { return m_path; }
    // False when the file could not be written (the input is then skipped).
    bool Ok() const { return m_ok; }

private:
    std::string m_path;
    bool m_ok = false;
};
