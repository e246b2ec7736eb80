/*
 * Gives the single, lazily built instance of the platform's file system chosen at compile time.
 */
#include "fileio/IFileSystem.h"

#ifdef _WIN32
#include "fileio/Win32FileSystem.h"
#else
#include "fileio/PosixFileSystem.h"
#endif

IFileSystem& IFileSystem::Native()
{
#ifdef _WIN32
    static Win32FileSystem system;
#else
    static PosixFileSystem system;
#endif
    return system;
}
