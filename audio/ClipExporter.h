#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "decode/LogItem.h"
#include "fileio/IFileSystem.h"
#include "lang/Messages.h"

// Writes the clips of log items into one folder, each under its ClipFileName, and beside them clips.csv, the list of
// the clips there. The items may come from any number of recordings; every Export adds to the same list, so one
// exporter serves a whole run, and within a run every clip gets a name of its own: a name the run has already given
// gets "-2", "-3", ... before ".wav". Nothing is ever written over a recording (one protected, or any file that
// begins with the VORKEN signature) or over the archive. An existing clip is replaced only when the exporter was told
// to force; otherwise it is left alone and named in a notice. clips.csv is ours and is always brought up to date.
class CClipExporter {
public:
    // One clip to write: the audio of item, cut from the recording at m_recordingPath; m_row is the item's number in
    // that recording's shown list (1-based), as the clip's name gives it.
    struct Entry {
        std::string m_recordingPath;
        std::size_t m_row = 0;
        LogItem m_item;
    };

    // What the user must be told about: a file left alone because it exists (m_text is its path), a failure or a note
    // (m_text is the whole message, naming the file it concerns).
    struct Notice {
        enum class Kind { LeftAlone, Failed, Note }; // Note: something to know that failed nothing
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
    // path is the archive: no clip and no list is ever written over it or its -wal and -shm files, under these names
    // or other names of the same files (taken now).
    void ProtectArchive(const std::string& path);

    const std::string& Folder() const { return m_folder; }
    bool Force() const { return m_force; }
    void SetForce(bool force) { m_force = force; }
    // Where the clip of entry goes when its name is not yet taken in this run: the folder, "/", its ClipFileName.
    std::string ClipPath(const Entry& entry) const;
    // Where Export would now put the clips of entries, in entry order: each ClipPath made unique in this run.
    std::vector<std::string> ClipPaths(const std::vector<Entry>& entries) const;
    // Where the clip list goes: the folder, "/clips.csv".
    std::string ClipListPath() const;
    // What an export of entries without force would leave alone: the paths among ClipPaths(entries) that something
    // already occupies, in entry order, and last the clip list when a file there is not a clip list of ours. A path
    // that is never written (a recording, the archive) is not among them.
    std::vector<std::string> ExistingFiles(const std::vector<Entry>& entries) const;

    // Makes the folder unless an earlier call made it, then writes the clip of every entry in order under the name
    // ClipPaths gives it, each added to the clip list when written whole. A clip that would replace a recording or
    // the archive ("PATH: is a recording; not overwritten", "PATH: is the archive; not overwritten"), or that cannot
    // be cut or written whole, is a failure: it leaves no file behind and the others are still written. Without
    // force an existing file is left alone. A folder that cannot be made fails the call before any entry.
    Outcome Export(const std::vector<Entry>& entries, const Progress& progress = {});

    // Writes the clip list, replacing the file in one step (WriteTextFile): the header, the rows of the clip list
    // already there whose clips are still there and were not written by this run, then a line per clip that every
    // Export so far has written. Does nothing before a folder was made. Each damaged row of the earlier list is
    // dropped with a note naming its line. A file there that is not a clip list of ours is left alone without
    // force (LeftAlone), and so is one that could not be read (Failed); a recording or the archive there is never
    // replaced (Failed, as in Export). Returns the outcome with m_written 1 when the list was written.
    Outcome WriteClipList();
    // The header and the lines of the clips this run has written, as WriteClipList ends the list.
    std::string ClipListText() const;

    // Cuts the audio of item, from the recording at recordingPath, into a new clip file, exactly as any single clip
    // of the program is cut. Returns false after one message through tell when it could not (no file is then left at
    // clip).
    static bool CutItem(const std::string& recordingPath, const LogItem& item, const std::string& clip,
                        const std::function<void(const std::string&)>& tell,
                        IFileSystem& files = IFileSystem::Native());

    // Whether the file at path is a recording of the receiver, tested as a load tests it: a plain file whose first
    // samples carry the signature. False when nothing is there or it cannot be read: such a file is no recording
    // that a clip could destroy.
    static bool IsReceiverRecording(const std::string& path, IFileSystem& files = IFileSystem::Native());

private:
    // path may not be replaced: refusal says why ("PATH: is a recording; not overwritten").
    void AddGuard(const std::string& path, Msg refusal);
    // The refusal to give when nothing may be written over the file at path (it is a recording or the archive);
    // nothing otherwise.
    std::optional<Msg> Guarded(const std::string& path) const;
    // name, or the first of name-2, name-3, ... (before its extension) that is not in taken; the result is added.
    static std::string TakeName(const std::string& name, std::set<std::string>& taken);

    std::string m_folder;
    bool m_force;
    IFileSystem& m_files;
    bool m_folderReady = false;
    // What no clip and no list may replace, by path and by file identity (device, index), and what each is.
    std::map<std::string, Msg> m_guardedPaths;
    std::map<std::pair<uint64_t, uint64_t>, Msg> m_guardedIds;
    std::set<std::string> m_takenNames;   // every clip name this run has given, letter case folded
    std::set<std::string> m_writtenNames; // the names of the clips this run has written, letter case folded
    std::string m_listLines;
};
