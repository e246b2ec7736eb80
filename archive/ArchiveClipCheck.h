#pragma once

#include <map>
#include <string>

#include "archive/ArchiveQuery.h"
#include "fileio/IFileSystem.h"

// Whether the clip of an archive row can still be cut from its recording.
enum class ArchiveClipSource {
    Cuttable, // the recording is where the index run found it, with the size and modification time it had then
    Missing,  // nothing is at the recording's path now (or the path cannot be looked at)
    Changed,  // something is there, but not the recording as it was indexed: its rows may point at other audio
};

// Looks at row's recording through files. A recording counts as the one indexed when it is a plain file (a link is
// followed) with the size and modification time the index run stored and the run did not mark it missing; the
// same test as an index run's "unchanged", so that the index run asked for next does take up a changed recording.
// Returns Cuttable with reason empty; Missing with reason "missing"; Changed with reason "changed since it was
// indexed (run --index again)" (also for a recording the last run marked missing that is back at its path).
ArchiveClipSource CheckClipSource(const ArchiveRow& row, IFileSystem& files, std::string& reason);

// CheckClipSource for the many rows of an export: each recording is looked at once, for the first of its rows,
// and keeps that answer for the object's life.
class CArchiveClipCheck {
public:
    // files must outlive the object.
    explicit CArchiveClipCheck(IFileSystem& files) : m_files(files) {}

    // As CheckClipSource. first is set to whether row is the first row of its recording asked about, so that a
    // recording's refusal is told once.
    ArchiveClipSource Check(const ArchiveRow& row, std::string& reason, bool& first);

private:
    struct Answer {
        ArchiveClipSource m_source = ArchiveClipSource::Cuttable;
        std::string m_reason;
    };
    IFileSystem& m_files;
    std::map<std::string, Answer> m_answers; // by recording path
};
