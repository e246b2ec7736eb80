#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "fileio/IFile.h"

// A file of the seam that hands every call to another file. A test's file that fails, counts or kills derives from
// it and overrides only the calls it changes; Base is IFile or an interface derived from it (ITempFile).
template <class Base = IFile>
class ForwardingFile : public Base {
public:
    explicit ForwardingFile(std::unique_ptr<IFile> inner) : m_inner(std::move(inner)) {}

    int64_t Read(void* buffer, size_t count) override { return m_inner->Read(buffer, count); }
    bool WriteAll(const void* buffer, size_t count) override { return m_inner->WriteAll(buffer, count); }
    bool Seek(int64_t offset) override { return m_inner->Seek(offset); }
    int64_t Tell() override { return m_inner->Tell(); }
    int64_t Size() override { return m_inner->Size(); }
    bool Truncate(int64_t size) override { return m_inner->Truncate(size); }
    bool Flush() override { return m_inner->Flush(); }
    bool Close() override { return m_inner->Close(); }
    FileError Error() const override { return m_inner->Error(); }

protected:
    std::unique_ptr<IFile> m_inner;
};
