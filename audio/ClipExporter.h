#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "decode/LogItem.h"
#include "fileio/IFileSystem.h"

// Writes the clips of log items into one folder, each under its ClipFileName, and beside them clips.csv, the list of
// the clips written. The items may come from any number of recordings; every Export adds to the same list, so one
// exporter serves a whole run. Nothing is ever written over a recording. An existing file is replaced only when the
// exporter was told to force; otherwise it is left alone and named in a notice.
class CClipExporter {
public:
    // One clip to write: the audio of item, cut from the recording at m_recordingPath; m_row is the item's number in
    // that recording's shown list (1-based), as the clip's name gives it.
    struct Entry {
        std::string m_recordingPath;
        std::size_t m_row = 0;
        LogItem m_item;
    };

    // What the user must be told about: a file left alone because it exists (m_text is its path), or a failure
    // (m_text is the whole message, naming the file it concerns).
    struct Notice {
        enum class Kind { LeftAlone, Failed };
        Kind m_kind = Kind::Failed;
        std::string m_text;
        bool operator==(const Notice&) const = default;
    };

    // What one Export or WriteClipList did.
    struct Outcome {
        std::size_t m_written = 0;     // clips (or the list) written whole
        bool m_ok = true;              // false after any failure
        bool m_cancelled = false;      // the progress callback stopped the export before every entry was handled
        std::vector<Notice> m_notices; // in the order they arose
    };

    // Told before each entry is handled, with the entries handled so far and their total; returns false to stop
    // there. A clip is either written whole or not begun when the export stops.
    using Progress = std::function<bool(std::size_t done, std::size_t total)>;

    // folder is where the clips go; it is made when missing (its parent must exist). files must outlive the exporter.
    CClipExporter(std::string folder, bool force, IFileSystem& files = IFileSystem::Native());

    // path is a recording: no clip and no list is ever written over it, under this name or another name of the same
    // file (taken now). The recording of every entry is protected by Export itself.
    void Protect(const std::string& path);

    const std::string& Folder() const { return m_folder; }
    bool Force() const { return m_force; }
    void SetForce(bool force) { m_force = force; }
    // Where the clip of entry goes: the folder, "/", its ClipFileName.
    std::string ClipPath(const Entry& entry) const;
    // Where the clip list goes: the folder, "/clips.csv".
    std::string ClipListPath() const;
    // The paths among the clips of entries and the clip list that something already occupies, in entry order with
    // the clip list last: what an export without force would leave alone.
    std::vector<std::string> ExistingFiles(const std::vector<Entry>& entries) const;

    // Makes the folder unless an earlier call made it, then writes the clip of every entry in order, each added to
    // the clip list when written whole. A clip that would replace a recording, or that cannot be cut or written whole,
    // is a failure: it leaves no file behind and the others are still written. Without force an existing file is
    // left alone. A folder that cannot be made fails the call before any entry.
    Outcome Export(const std::vector<Entry>& entries, const Progress& progress = {});

    // Writes the clip list, the header and a line per clip that every Export so far has written, replacing the file
    // in one step (WriteTextFile). Does nothing before a folder was made. Without force an existing list is left
    // alone.
    Outcome WriteClipList();
    // The clip list as WriteClipList writes it.
    std::string ClipListText() const;

    // Cuts the audio of item, from the recording at recordingPath, into a new clip file, exactly as any single clip
    // of the program is cut. Returns false after one message through tell when it could not (no file is then left at
    // clip).
    static bool CutItem(const std::string& recordingPath, const LogItem& item, const std::string& clip,
                        const std::function<void(const std::string&)>& tell,
                        IFileSystem& files = IFileSystem::Native());

private:
    bool IsProtected(const std::string& path) const;

    std::string m_folder;
    bool m_force;
    IFileSystem& m_files;
    bool m_folderReady = false;
    std::vector<std::string> m_protectedPaths;
    std::vector<FileId> m_protectedIds;
    std::string m_listLines;
};
