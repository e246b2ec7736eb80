/*
 * Turns a FileError into text in the current language: MessageOf picks the message key for each
 * error, and FileErrorText looks that key up with RawText for CurrentLanguage().
 */
#include "fileio/FileTypes.h"

#include "lang/Messages.h"

namespace {

Msg MessageOf(FileError error)
{
    switch (error) {
    case FileError::None:
        return Msg::FileSuccess;
    case FileError::NotFound:
        return Msg::FileNotFound;
    case FileError::Denied:
        return Msg::FileDenied;
    case FileError::Locked:
        return Msg::FileLocked;
    case FileError::NotRegular:
        return Msg::FileNotRegular;
    case FileError::Exists:
        return Msg::FileExists;
    case FileError::NoSpace:
        return Msg::FileNoSpace;
    case FileError::Io:
        return Msg::FileIo;
    case FileError::Invalid:
        return Msg::FileInvalid;
    // Other, and any value outside the enumerators, falls out of the switch to the unknown-error
    // message.
    case FileError::Other:
        break;
    }
    return Msg::FileUnknown;
}

} // namespace

const char* FileErrorText(FileError error)
{
    return RawText(CurrentLanguage(), MessageOf(error));
}
