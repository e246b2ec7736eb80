/*
 * Decides whether the recording an archive row names can still be cut from, by comparing the
 * file's current size and modification time with those stored, and caches each answer by recording
 * path so each file is looked at once.
 */
#include "archive/ArchiveClipCheck.h"

#include "lang/Messages.h"

ArchiveClipSource CheckClipSource(const ArchiveRow& row, IFileSystem& files, std::string& reason)
{
    const PathInfo info = files.Stat(row.m_recording, true);
    // Anything that exists but fails this test, such as a folder or a regrown file, counts as
    // Changed.
    if (!row.m_missing && info.kind == PathKind::Regular && info.size == row.m_size &&
        info.modifiedNs == row.m_modifiedNs) {
        reason.clear();
        return ArchiveClipSource::Cuttable;
    }
    if (info.kind == PathKind::None) {
        reason = Text(Msg::ClipSourceMissing);
        return ArchiveClipSource::Missing;
    }
    reason = Text(Msg::ClipSourceChanged);
    return ArchiveClipSource::Changed;
}

ArchiveClipSource CArchiveClipCheck::Check(const ArchiveRow& row, std::string& reason, bool& first)
{
    // Only the first row of each path inserts and checks; later rows reuse its answer and reason,
    // with first false.
    const auto [found, inserted] = m_answers.try_emplace(row.m_recording);
    Answer& answer = found->second;
    if (inserted)
        answer.m_source = CheckClipSource(row, m_files, answer.m_reason);
    first = inserted;
    reason = answer.m_reason;
    return answer.m_source;
}
