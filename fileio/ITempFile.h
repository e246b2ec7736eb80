#pragma once

#include <string>
#include <string_view>

#include "fileio/IFile.h"

// A new file that has no name of its own yet (IFileSystem::CreateTemp), open for writing and reading. It is the new
// version of a file being written: only Keep gives it its name, and a temporary file that goes away unkept leaves
// nothing behind, so a reader never sees it half written.
class ITempFile : public IFile {
public:
    // Puts everything written on the disk, closes the file and gives it the name path in one step, replacing what is
    // there: a reader of path sees the old file or this one, never a part. path must lie in the folder the file was
    // made in. The file takes the permission bits of the old file (of a symbolic link's target); a symbolic link at
    // path is replaced itself, its target left alone. Returns false with error set when it cannot (a folder at path,
    // a failing flush or close, the system refusing the rename): the new file is then gone and whatever is at path
    // is as it was. The file is closed afterwards either way, and every later call fails.
    virtual bool Keep(const std::string& path, FileError& error) = 0;
};

// The name a temporary file gets where the system cannot make one without a name (and, on Linux, for the moment
// between putting an unnamed one into the folder and renaming it): ".kolvane-XXXXXX.partial", six random letters or
// digits. Its length never depends on the name of the file being written. Only a kill leaves one behind.
std::string TempFileName();
// Whether name (a file name, no folder) is of the form TempFileName makes.
bool IsTempFileName(std::string_view name);
