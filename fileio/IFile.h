#pragma once

#include <cstddef>
#include <cstdint>

#include "fileio/FileTypes.h"

// One open file of the file seam. The object closes the file when it goes.
class IFile {
public:
    virtual ~IFile() = default;

    // Reads up to count bytes at the position and moves it past them. Returns the bytes read, which may be fewer
    // than count at any time; 0 at the end of the file; -1 when the read failed (Error() says why), moving nothing.
    virtual int64_t Read(void* buffer, size_t count) = 0;
    // Writes all count bytes at the position and moves it past them. Returns false when the file took less (a full
    // disk, a write error): what got through may stay in the file, and the position is then unknown.
    virtual bool WriteAll(const void* buffer, size_t count) = 0;
    // Moves the position to offset bytes from the start. Returns false for a negative offset or when the system
    // refuses; a position past the end is allowed.
    virtual bool Seek(int64_t offset) = 0;
    // The position; -1 when the system cannot say.
    virtual int64_t Tell() = 0;
    // The file's length in bytes; -1 when the system cannot say.
    virtual int64_t Size() = 0;
    // Cuts or extends the file to size bytes; the position stays. Returns false when the system refuses.
    virtual bool Truncate(int64_t size) = 0;
    // Puts everything written so far on the disk. Returns false when the system reports a failure: the data may
    // then be lost.
    virtual bool Flush() = 0;
    // Closes the file. Returns false when the close reported a failure (a network file system may report a lost
    // write only here); the file is closed either way and every later call fails.
    virtual bool Close() = 0;
    // Why the last failing call failed; None after a call that succeeded.
    virtual FileError Error() const = 0;
};

// Reads until count bytes arrived, the file ended or a read failed. Returns the bytes read; failed tells a failing
// read from the end of the file.
size_t ReadFull(IFile& file, void* buffer, size_t count, bool& failed);
