#include "fileio/IFileSystem.h"

#include "fileio/PosixFileSystem.h"

IFileSystem& IFileSystem::Native()
{
    static PosixFileSystem system;
    return system;
}
