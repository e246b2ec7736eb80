#pragma once

#include <memory>
#include <string>

#include "fileio/IFileSystem.h"

// The one way a file of the program's own (an export, the clip list, a clip) reaches the disk. It is written to a
// new file in the same folder (IFileSystem::CreateTemp), which is put on the disk and only then takes the old file's
// name in one step, with its permission bits: a failure, a full disk or a kill at any moment leaves the old file or
// the new one, whole. A symbolic link at the name is replaced itself, never written through. Only where no new file
// can be made beside it (a folder this user may not write to), or the file has other hard links (so that every name
// keeps showing the same file), or it is a device or a FIFO, is the file written in place.
class CWholeFile {
public:
    // files must outlive the object.
    explicit CWholeFile(IFileSystem& files);
    // Drops a new file that was not kept.
    ~CWholeFile();
    CWholeFile(const CWholeFile&) = delete;
    CWholeFile& operator=(const CWholeFile&) = delete;

    // Opens the way to write path: the file to write into, empty (a device as it is) and at position 0, owned by
    // this object. lock is the lock a writer of path takes: a file at path that another opener holds against it is
    // neither replaced nor written, and a file written in place is opened with it. Returns null with error set when a
    // folder is at path (NotRegular), another opener holds the file (Locked), a symbolic link or nothing is at path
    // and no new file can be made beside it (that failure), or neither a new file nor the file itself can be opened
    // (the failure of the latter).
    IFile* Open(const std::string& path, FileLock lock, FileError& error);
    // Whether Open fell back to writing the file in place.
    bool InPlace() const { return m_inPlace != nullptr; }
    // Puts what was written under its name: the new file put on the disk, closed and named; a file written in place
    // put on the disk and closed. Returns false with error set when a step failed (or nothing is open): a new file is
    // then gone and the old one as it was; written in place, the file holds what got through.
    bool Keep(FileError& error);
    // Gives up what was written: a new file is gone and the old one as it was; a file written in place is closed
    // holding what got through.
    void Drop();

private:
    IFileSystem& m_files;
    std::string m_path;
    std::unique_ptr<ITempFile> m_temp;
    std::unique_ptr<IFile> m_inPlace;
};

// The folder part of path, without its last "/": empty for a name in the working folder, "/" for the root.
std::string FolderOf(const std::string& path);

// Removes from folder the temporary files (TempFileName) that a write of the program left behind when it was
// killed: only plain files of exactly that name, never through a symbolic link, and none that a running write still
// holds. Returns how many it removed; 0 also when the folder cannot be listed.
int RemoveLeftovers(const std::string& folder, IFileSystem& files);
