// What the archive window's tests share: demo recordings, an archive indexed or filled with entries, the rows a
// search gives worked out without the archive, and the window opened, read and clicked as a user does.
#pragma once

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QCheckBox>
#include <QClipboard>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>

#include "GuiFixture.h"
#include "app/archive/ArchiveDlg.h"
#include "app/archive/ArchiveIndexJob.h"
#include "app/archive/ArchiveModel.h"
#include "app/common/QtFileChooser.h"
#include "archive/Archive.h"
#include "archive/ArchiveIndexer.h"
#include "archive/ArchiveQuery.h"
#include "audio/ClipExporter.h"
#include "load/FreshLoad.h"
#include "tests/support/Gate.h"
#include "tests/archive/TimeTexts.h"
#include "tools/Demo.h"

namespace {

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class QuietWatcher : public CArchiveIndexer::IWatcher {
public:
    void Progress(std::size_t, std::size_t) override {}
    void Message(const std::string&) override {}
};

inline bool Index(const std::string& db, const std::vector<std::string>& paths)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Index, error);
    if (!archive)
        return false;
    QuietWatcher watcher;
    CArchiveIndexer indexer(*archive, watcher);
    return indexer.Index(paths);
}

// What a search of the recordings at paths gives, worked out without the archive: each loaded as the archive loads
// it, its items filtered as the list filters them and kept in the time range, ordered by Start, path and row. Each
// as "path|row|Start|Frequency|Mode".
inline std::vector<std::string> Expected(const std::vector<std::string>& paths, const CArchiveFilter& filter)
{
    struct Found {
        std::string start, path;
        std::size_t row;
        std::string line;
    };
    std::vector<Found> found;
    for (const std::string& path : paths) {
        Console quiet;
        const LoadedRecording loaded = LoadQuietly(path, quiet, CLogLoader::Probe::MustExist);
        for (std::size_t i = 0; i < loaded.m_allLogs.size(); ++i) {
            const LogItem& item = loaded.m_allLogs[i];
            if (!filter.m_filter.Keep(item, static_cast<int>(i), quiet) || !filter.InTimeRange(item[LogStart]))
                continue;
            const std::string absolute = CArchiveIndexer::AbsolutePath(path);
            found.push_back({item[LogStart], absolute, i + 1,
                             absolute + "|" + std::to_string(i + 1) + "|" + item[LogStart] + "|" + item[LogFrequency] +
                                 "|" + item[LogMode]});
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return std::tie(a.start, a.path, a.row) < std::tie(b.start, b.path, b.row);
    });
    std::vector<std::string> lines;
    for (const Found& f : found)
        lines.push_back(f.line);
    return lines;
}

// The rows the window holds, every page read, in the form of Expected.
inline std::vector<std::string> Shown(CArchiveDlg& dlg)
{
    dlg.m_model->CountAll();
    std::vector<std::string> lines;
    for (int r = 0; r < dlg.m_model->rowCount(); ++r) {
        const ArchiveRow row = dlg.m_model->Row(r);
        lines.push_back(row.m_recording + "|" + std::to_string(row.m_row) + "|" + row.m_item[LogStart] + "|" +
                        row.m_item[LogFrequency] + "|" + row.m_item[LogMode]);
    }
    return lines;
}

// A click on a check box's box, where the user clicks it.
inline void ClickBox(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
}

inline void SelectRow(CArchiveDlg& dlg, int row)
{
    QItemSelectionModel* selection = dlg.m_listView->selectionModel();
    const QModelIndex index = dlg.m_model->index(row, 0);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// An archive of count items over several days in two recordings taking turns, a second apart, so that every Start
// is its own; the search of everything reads them back in the order CArchiveQuery gives.
inline bool StoreTurns(const std::string& db, int count, const char* month = "06", const std::string& name = "turn")
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Index, error);
    if (!archive)
        return false;
    for (int turn = 0; turn < 2; ++turn) {
        LogList list;
        char text[32];
        for (int i = turn; i < count; i += 2) {
            LogItem& item = list.emplace_back();
            std::snprintf(text, sizeof text, "2024/%s/%02d %02d:%02d:%02d", month, 1 + i / 250, i % 250 / 60, i % 60,
                          i % 60);
            item[LogStart] = item[LogEnd] = text;
            item[LogFrequency] = " 145.000000";
            item[LogMode] = "ANALOG";
        }
        CArchive::Recording recording;
        recording.m_path = "/nowhere/" + name + (turn == 0 ? "-even.wav" : "-odd.wav");
        if (!archive->Store(recording, list, error))
            return false;
    }
    return true;
}

// The Start texts of a search of everything, read by CArchiveQuery from the first row.
inline std::vector<std::string> QueryStarts(const std::string& db)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Search, error);
    std::vector<std::string> starts;
    if (!archive)
        return starts;
    CArchiveQuery query(*archive, CArchiveFilter());
    std::vector<ArchiveRow> rows;
    while (query.Fetch(500, rows) > 0 && query.Ok()) {
    }
    for (const ArchiveRow& row : rows)
        starts.push_back(row.m_item[LogStart]);
    return starts;
}

// What the list shows, row by row from the top of its viewport: the Start column of the rows the user sees, or why
// the view and the window's top row disagree.
inline std::vector<std::string> SeenStarts(CArchiveDlg& dlg)
{
    std::vector<std::string> starts;
    const QModelIndex top = dlg.m_listView->indexAt(QPoint(4, 2));
    if (!top.isValid() || dlg.m_model->Offset() + top.row() != dlg.TopRow())
        return {"top row " + std::to_string(dlg.TopRow()) + " not at the top of the view"};
    for (int r = 0; r < dlg.VisibleRows() && top.row() + r < dlg.m_model->rowCount(); ++r)
        starts.push_back(dlg.m_model->index(top.row() + r, 1).data().toString().toStdString());
    return starts;
}

inline std::vector<std::string> Slice(const std::vector<std::string>& all, int64_t from, int count)
{
    const auto begin = all.begin() + std::min<int64_t>(from, static_cast<int64_t>(all.size()));
    return {begin, begin + std::min<int64_t>(count, all.end() - begin)};
}

// A click on the row at position of the whole result, which must be in the view.
inline void ClickRow(CArchiveDlg& dlg, int64_t position, Qt::KeyboardModifiers modifiers = {})
{
    const QModelIndex index = dlg.m_model->index(static_cast<int>(position - dlg.m_model->Offset()), 1);
    QTest::mouseClick(dlg.m_listView->viewport(), Qt::LeftButton, modifiers,
                      dlg.m_listView->visualRect(index).center());
}

// The selection as ranges [from, to).
inline std::vector<std::pair<int64_t, int64_t>> Ranges(const CArchiveDlg& dlg)
{
    return {dlg.Selection().Ranges().begin(), dlg.Selection().Ranges().end()};
}

// Demo recordings from our recording maker, in a folder of their own.
struct Recordings {
    QTemporaryDir m_dir;
    std::vector<std::string> m_paths;

    explicit Recordings(int count)
    {
        std::filesystem::create_directories(Folder());
        for (int i = 0; i < count; ++i) {
            DemoOptions options;
            options.minutes = 0.5;
            options.transmissions = 12;
            options.seed = static_cast<uint64_t>(11 + i);
            m_paths.push_back(Folder() + "/rec" + std::to_string(i) + ".wav");
            if (!MakeDemo(m_paths.back(), options))
                m_paths.clear();
        }
    }
    std::string Folder() const { return m_dir.path().toStdString() + "/rx"; }
    std::string Db(const std::string& name = "a.db") const { return m_dir.path().toStdString() + "/" + name; }
};

// The main window with its seams replaced, and its archive window opened on archive as Ctrl+Shift+O opens it.
inline CArchiveDlg* OpenArchiveWindow(CDialogHarness& h, const std::string& archive)
{
    h.m_chooser.m_archivePath = archive;
    QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    return h.m_dlg.m_archiveDlg;
}

} // namespace
