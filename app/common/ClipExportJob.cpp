/*
 * Runs a clip export for a window: asks for a folder, lets the caller protect the exporter, asks
 * once whether to overwrite files already there, then exports with a progress bar the user can
 * cancel, writes the clip list and reports the outcome in one message. Run returns the chosen
 * folder, or an empty string when none was chosen.
 */
#include "app/common/ClipExportJob.h"

#include <optional>

#include "app/common/IFileChooser.h"
#include "app/common/IMessageBox.h"
#include "app/common/QtText.h"
#include "load/IProgressView.h"
#include "loglist/NamesList.h"

namespace {

// The file name of path, without its folder.
std::string FileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    // With no slash or backslash the whole path is the name; "a/b\\c.wav" gives "c.wav".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One indented line per text, at most kNamesShown of them, then how many more there are.
std::string Lines(const std::vector<std::string>& texts)
{
    return NamesList(texts, CClipExportJob::kNamesShown, "  ");
}

} // namespace

CClipExportJob::CClipExportJob(IProgressView& view, IMessageBox& messageBox, IFileChooser& fileChooser,
                               IFileSystem& files)
    : m_view(view), m_messageBox(messageBox), m_fileChooser(fileChooser), m_files(files)
{
}

std::string CClipExportJob::Run(const std::vector<CClipExporter::Entry>& entries, const std::string& startFolder,
                                const Protection& protection)
{
    const std::optional<std::string> folder = m_fileChooser.GetFolderPath(startFolder, ToBytes(tr("Export clips to")));
    // A cancelled or empty choice returns before anything is written or the view is changed.
    if (!folder || folder->empty())
        return {};
    CClipExporter exporter(*folder, false, m_files);
    // protection may be empty; when set it can adjust the exporter before existing files are
    // looked for.
    if (protection)
        protection(exporter);
    const std::vector<std::string> existing = exporter.ExistingFiles(entries);
    if (!existing.empty())
        exporter.SetForce(m_messageBox.AskYesNo(ReplaceQuestion(*folder, existing)));

    m_view.ShowWait(true);
    m_view.EnableCtrls(false);
    m_view.SetWaitPos(0);
    // handled starts at the full count, so an export that is not cancelled reports no clips left
    // unwritten.
    std::size_t handled = entries.size();
    // Between two clips the window handles what has come in (a repaint, a click on Cancel), as a load does between
    // two blocks.
    const auto progress = [this, &handled](std::size_t done, std::size_t total) {
        // Percent of clips done: done 3 of total 8 gives 300 / 8 = 37.
        m_view.SetWaitPos(static_cast<int>(done * 100 / total));
        m_view.PumpMessages(1);
        if (!m_view.CancelRequested())
            return true;
        // On cancel, handled records the clips done, so EndMessage counts total - handled as not
        // written.
        handled = done;
        return false;
    };
    const CClipExporter::Outcome clips = exporter.Export(entries, progress);
    // The list names what this export wrote, also when it was cancelled: those clips are there.
    const CClipExporter::Outcome list = exporter.WriteClipList();
    m_view.EnableCtrls(true);
    m_view.ShowWait(false);
    m_messageBox.ShowMessage(EndMessage(*folder, entries.size(), handled, clips, list));
    return *folder;
}

std::string CClipExportJob::ReplaceQuestion(const std::string& folder, const std::vector<std::string>& existing)
{
    std::vector<std::string> names;
    for (const std::string& path : existing)
        names.push_back(FileName(path));
    // The folder and the count fill the first line; the names follow, at most kNamesShown, then
    // the question.
    return ToBytes(tr("%1: %2 file(s) exist already:").arg(FromBytes(folder)).arg(existing.size())) + Lines(names) +
           "\n" + ToBytes(tr("Do you want to overwrite them?"));
}

std::string CClipExportJob::EndMessage(const std::string& folder, std::size_t total, std::size_t handled,
                                       const CClipExporter::Outcome& clips, const CClipExporter::Outcome& list)
{
    std::string text = ToBytes(tr("%1 clip(s) written to %2").arg(clips.m_written).arg(FromBytes(folder)));
    if (clips.m_cancelled)
        text += "\n" + ToBytes(tr("Cancelled: %1 clip(s) not written.").arg(total - handled));
    std::vector<std::string> leftAlone;
    std::vector<std::string> failed;
    std::vector<std::string> notes;
    // Notices of the clips and of the list are sorted together: files left alone by file name
    // only, notes and every other kind, the failures, by their full text.
    for (const CClipExporter::Outcome* outcome : {&clips, &list}) {
        for (const CClipExporter::Notice& notice : outcome->m_notices) {
            if (notice.m_kind == CClipExporter::Notice::Kind::LeftAlone)
                leftAlone.push_back(FileName(notice.m_text));
            else if (notice.m_kind == CClipExporter::Notice::Kind::Note)
                notes.push_back(notice.m_text);
            else
                failed.push_back(notice.m_text);
        }
    }
    if (!leftAlone.empty())
        text += "\n" + ToBytes(tr("Left alone, as they exist already:")) + Lines(leftAlone);
    if (!failed.empty())
        text += "\n" + ToBytes(tr("Not written:")) + Lines(failed);
    if (!notes.empty())
        text += "\n" + ToBytes(tr("Note:")) + Lines(notes);
    return text;
}
