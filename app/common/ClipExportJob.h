#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "audio/ClipExporter.h"
#include "fileio/IFileSystem.h"

class IFileChooser;
class IProgressView;
class IMessageBox;

// The main window's "Export clips of selected rows...": asks for a folder, asks once before any file there is
// replaced, writes the clips and their list (CClipExporter) with the window's progress window up, and tells the user
// what came of it. The progress window's Cancel stops the export between two clips; the clips written by then stay
// and are listed.
class CClipExportJob {
    Q_DECLARE_TR_FUNCTIONS(CClipExportJob)

public:
    // view is the window's progress window, controls and event pump, used as a load uses them. All must outlive the
    // job.
    CClipExportJob(IProgressView& view, IMessageBox& messageBox, IFileChooser& fileChooser, IFileSystem& files);

    // Tells an exporter, before anything is asked or written, what it must never replace (CClipExporter::Protect,
    // ProtectArchive) beyond the recordings of the entries.
    using Protection = std::function<void(CClipExporter&)>;

    // Exports the clips of entries into a folder the user chooses, the folder dialog starting in startFolder. Existing
    // files: one question, naming the files that would really be replaced; No leaves them alone, Yes replaces them.
    // The clip list is brought up to date either way. Ends with a message: "N clip(s) written to DIR", then what was
    // cancelled, left alone or failed (a recording or the archive among them), naming the files, and the notes on the
    // earlier list. Returns the chosen folder; empty when the user cancelled the folder dialog, after which nothing
    // is written.
    std::string Run(const std::vector<CClipExporter::Entry>& entries, const std::string& startFolder,
                    const Protection& protection = {});

    // The question before replacing existing files, naming them (paths) below folder.
    static std::string ReplaceQuestion(const std::string& folder, const std::vector<std::string>& existing);
    // The end message of an export of total entries into folder that stopped before entry handled (total when it
    // ran to the end), with the outcomes of its clips and of its list.
    static std::string EndMessage(const std::string& folder, std::size_t total, std::size_t handled,
                                  const CClipExporter::Outcome& clips, const CClipExporter::Outcome& list);

    // A list of names in a message shows at most this many, then how many more there are.
    static constexpr std::size_t kNamesShown = 10;

private:
    IProgressView& m_view;
    IMessageBox& m_messageBox;
    IFileChooser& m_fileChooser;
    IFileSystem& m_files;
};
