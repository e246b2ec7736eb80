/*
 * Writes the fuzz input to a file named by the process id under TMPDIR, or under /tmp when TMPDIR
 * is unset or empty, and removes it in the destructor. m_ok is true only when every byte was
 * written and the file closed.
 */
#include "fuzz/FuzzFile.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

CFuzzFile::CFuzzFile(const uint8_t* data, size_t size)
{
    const char* dir = std::getenv("TMPDIR");
    m_path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/kolvane-fuzz-" +
             std::to_string(static_cast<long>(getpid())) + ".wav";
    std::FILE* f = std::fopen(m_path.c_str(), "wb");
    if (f == nullptr)
        return;
    m_ok = std::fwrite(data, 1, size, f) == size;
    m_ok = (std::fclose(f) == 0) && m_ok;
}

CFuzzFile::~CFuzzFile()
{
    std::remove(m_path.c_str());
}
