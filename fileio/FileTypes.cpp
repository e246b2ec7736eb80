#include "fileio/FileTypes.h"

const char* FileErrorText(FileError error)
{
    switch (error) {
    case FileError::None:
        return "Success";
    case FileError::NotFound:
        return "No such file or directory";
    case FileError::Denied:
        return "Permission denied";
    case FileError::Locked:
        return "In use by another program";
    case FileError::NotRegular:
        return "Not a regular file";
    case FileError::Exists:
        return "File exists";
    case FileError::NoSpace:
        return "No space left on device";
    case FileError::Io:
        return "Input/output error";
    case FileError::Invalid:
        return "Invalid argument";
    case FileError::Other:
        break;
    }
    return "Unknown error";
}
