/*
 * Fills a buffer by repeating IFile::Read, which may return fewer bytes than asked.
 */
#include "fileio/IFile.h"

#include <cstdint>

size_t ReadFull(IFile& file, void* buffer, size_t count, bool& failed)
{
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    failed = false;
    while (done < count) {
        const int64_t got = file.Read(out + done, count - done);
        if (got < 0) {
            failed = true;
            break;
        }
        // End of file: done may be below count while failed stays false.
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}
