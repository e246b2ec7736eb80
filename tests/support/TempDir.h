#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

// A fresh directory under the system's temporary folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir()
    {
#ifdef _WIN32
        // No mkdtemp on Windows: a random name, tried until one is free (create_directory refuses an existing one).
        std::random_device seed;
        std::mt19937_64 random((uint64_t{seed()} << 32) ^ seed());
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const std::filesystem::path dir = base / ("kolvane-test-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(dir, error))
                m_path = dir.generic_string();
        }
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "kolvane-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
#endif
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool Ok() const
    {
        return !m_path.empty();
    }
    std::string File(const std::string& name) const
    {
        return m_path + "/" + name;
    }
    const std::string& Path() const
    {
        return m_path;
    }

private:
    std::string m_path;
};
