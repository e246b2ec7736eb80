#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QTimer>

#include "app/common/FilterControls.h"
#include "app/common/WindowSeams.h"
#include "app/common/WaitDlg.h"
#include "app/archive/RowRanges.h"
#include "archive/ArchiveFilter.h"
#include "audio/ListPlayer.h"
#include "fileio/IFileSystem.h"
#include "load/IProgressView.h"
#include "loglist/ActivitySummary.h"

class CArchive;
class CChannelBook;
class CChannelList;
class CArchiveCounter;
class CArchiveIndexJob;
class CArchiveModel;
class CArchiveSummarizer;
class CPlayerChannel;
class CSummaryDlg;
class IFileChooser;
class IMessageBox;
class ISoundFailure;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QScrollBar;
class QTreeView;

// The archive window: searches an archive of many recordings with the main list's filters and a range of Start
// times, and plays, copies, exports or opens any row from its own recording. Non-modal; the rows come a page at a
// time as the list scrolls, and the count of a large result follows from a thread of its own. "Add folder..."
// indexes a folder into the archive on a thread of its own, with a progress window that can be cancelled, while the
// window goes on searching. The rows follow the archive: what another program changes in it (kolvane-cli --index)
// shows within a poll, and when the window is shown again; F5 reads the archive again at once.
class CArchiveDlg : public QDialog, private IProgressView {
    Q_OBJECT
public:
    // Asked to load a recording into the main window, and to show the row (from 1) of its list.
    using OpenRecording = std::function<void(const std::string& path, int64_t row)>;

    // player is this window's channel on the program's player. messageBox and fileChooser: the main window's
    // stand-ins in tests, null for Qt's own, owned by this window. files is the main window's. All must outlive
    // this window.
    CArchiveDlg(std::unique_ptr<CPlayerChannel> player, IMessageBox* messageBox, IFileChooser* fileChooser,
                IFileSystem& files, OpenRecording openRecording, QWidget* parent = nullptr);
    ~CArchiveDlg() override;
    // The program player's reason for a clip it refuses, said after "Playback failed:"; null: none is given.
    void SetSoundFailure(const ISoundFailure* failure) { m_soundFailure = failure; }
    // The program's channel list (the main window's; it must outlive this window), which the Name column, the Name
    // and Group filters and the Summary's names come from. Each change of it (Changed) names the rows again and
    // searches again with the filters shown, keeping the view as F5 does: a renamed channel is renamed across the
    // archive at once. Null: no names.
    void SetChannelBook(CChannelBook* book);

    // "Archive...": asks for an archive to search, or the name of a new one; nothing changes when cancelled.
    void ChooseArchive();
    // Searches the archive at path from now on: an existing archive is opened read-only and searched; a path where
    // nothing is yet is taken as a new archive that "Add folder..." will make. Returns false after a message when the
    // file is no archive this program can read.
    bool SetArchive(const std::string& path);
    const std::string& ArchivePath() const { return m_archivePath; }

    // One search with the filter controls as they are now (the filter pass of this window). A lower level bound
    // above the upper one, or a From or To that is no time, is said and leaves the rows as they were.
    void RefreshSearch();
    // The filter the controls give; false with the reason in error when they give none.
    bool ReadFilter(CArchiveFilter& filter, std::string& error);

    // F5: the same search again at once, reading the archive as it is now. The selected rows (by recording and row,
    // wherever they are now), the current row and the scroll position stay; the count line keeps the last count
    // until the new one arrives. A clip that plays goes on. Filters that give no search are said as RefreshSearch
    // says them.
    void RefreshRows();
    // Whether another program (kolvane-cli --index, another Kolvane) has changed the archive since the rows were
    // read; if so, refreshes them as RefreshRows does, and says nothing when the filters give no search. A new
    // archive's name that another program has made into an archive meanwhile is opened and searched. Cheap when
    // nothing changed: no table is read. Nothing happens while this window's own index run or export goes (the end
    // of the run refreshes once). Runs every kPollMs while the window is shown, and when it is shown again. Returns
    // whether the rows were read again.
    bool PollArchive();
    static constexpr int kPollMs = 1000;
    // A refresh finds at most this many selected rows again by their recording and row; a larger selection keeps
    // its places.
    static constexpr std::size_t kKeepSelectedByKey = 1000;

    // Stops this window's clip; with play, cuts the first selected row's clip from its own recording exactly as the
    // main list and kolvane-cli --clip cut it, and plays it; with advance, moves the selection to the next row.
    void PlayRow(bool play, bool advance);
    // "Open recording": loads the first selected row's recording into the main window.
    void OpenSelectedRecording();
    // "Add folder...": asks for a folder (and an archive first, when none is chosen) and indexes it.
    void AddFolder();
    // The list: a window of the search's rows (CArchiveModel) under a scroll bar of its own that spans the whole
    // result. The current row, the selection and the top row are positions in the whole result, so they survive the
    // window's moves; the view's own selection only mirrors the part of them inside the window.
    // The first row shown, and the number of rows the list shows whole.
    int64_t TopRow() const { return m_top; }
    int VisibleRows() const;
    // Shows the rows from top on (kept within the result).
    void ScrollToRow(int64_t top);
    // The current row; -1 when there is none.
    int64_t CurrentRow() const { return m_current; }
    // The selected rows.
    const CRowRanges& Selection() const { return m_selection; }
    // How GoToRow changes the selection: only the row; from the anchor to the row (Shift); the row toggled (Ctrl+click);
    // none (Ctrl+arrow).
    enum class Pick { Only, Extend, Toggle, Move };
    // Makes position (kept within the result) the current row, changes the selection as pick says and brings the row
    // into view.
    void GoToRow(int64_t position, Pick pick);
    // Ctrl+A: every row of the search, counted first when it is not yet.
    void SelectAll();
    // The selected rows, in list order: for a selection of at most kMaxCopyRows rows (it gathers them).
    std::vector<int> SelectedRows() const;
    // Copy rows copies at most this many rows; a larger selection is refused with a message.
    static constexpr int64_t kMaxCopyRows = 100000;
    int64_t m_maxCopyRows = kMaxCopyRows; // tests set a smaller bound
    // Copy rows: the titles, then each row's texts (Recording first), tab-separated, each line ending in "\n".
    std::string RowsText(const std::vector<int>& rows) const;
    void CopyRows();
    // "Export clips...": the clips of the selected rows, or of every row of the search when none is selected.
    void ExportClips();
    // The list's context menu.
    void ShowListMenu(const QPoint& globalPos);
    // "Summary..." (Ctrl+I): opens the Summary window over every row of the search shown (not the selection), made on
    // first use and shown again after. It follows each new search, F5 and the refreshes after an index run; the
    // summary is worked out on a thread of its own, the window saying so meanwhile, and a summary that a newer search
    // or the closing of either window makes stale is stopped and never shown. A double-click on one of its rows
    // puts that frequency in this window's Frequency filter and searches.
    void ShowSummary();

    // Where the clip for playback is cut: the main window's folder for it.
    std::string m_exeDir;

    QLineEdit* m_editArchive = nullptr;
    QLineEdit* m_editCount = nullptr;
    QTreeView* m_listView = nullptr;
    // The list's scroll bar, over the whole result; the view's own is hidden.
    QScrollBar* m_listScroll = nullptr;
    CArchiveModel* m_model = nullptr;
    std::array<QCheckBox*, 9> m_chkMode{};
    QPushButton* m_btnAllOn = nullptr;
    QPushButton* m_btnAllOff = nullptr;
    QLineEdit* m_editFreq = nullptr;
    QCheckBox* m_chkFreqAll = nullptr;
    QLineEdit* m_editInfo = nullptr;
    QCheckBox* m_chkInfoAll = nullptr;
    QLineEdit* m_editName = nullptr;
    QCheckBox* m_chkNameAll = nullptr;
    // "All groups", the list's groups, then "No group".
    QComboBox* m_comboGroup = nullptr;
    QLineEdit* m_editLevelL = nullptr;
    QLineEdit* m_editLevelH = nullptr;
    QCheckBox* m_chkLevelAll = nullptr;
    QPushButton* m_btnUpdate = nullptr;
    QLineEdit* m_editFrom = nullptr;
    QLineEdit* m_editTo = nullptr;
    QPushButton* m_btnArchive = nullptr;
    QPushButton* m_btnAddFolder = nullptr;
    QPushButton* m_btnPlay = nullptr;
    QPushButton* m_btnOpenRecording = nullptr;
    QPushButton* m_btnExport = nullptr;
    QPushButton* m_btnSummary = nullptr;
    QPushButton* m_btnClose = nullptr;
    QProgressDialog* m_indexProgress = nullptr;
    CArchiveIndexJob* m_indexJob = nullptr;
    CArchiveCounter* m_counter = nullptr;
    // The Summary window over this window's search, and what works its rows out; both made by the first ShowSummary.
    CSummaryDlg* m_summaryDlg = nullptr;
    CArchiveSummarizer* m_summarizer = nullptr;
    QTimer m_playTimer;
    QTimer m_pollTimer;
    // The count of the search shown: -1 until it has arrived.
    int64_t m_count = -1;
    int64_t m_allCount = -1;

signals:
    // A search's count has arrived and is shown.
    void CountShown();
    // An index run has ended and its message has been shown.
    void IndexFinished();
    // The Summary window shows a summary of the search shown, or why it could not be made.
    void SummaryShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildControls();
    void ConnectEvents();
    // Fills the Group choice with the list's groups, keeping the group chosen while the list has it (else any group).
    void ShowGroups();
    // The group chosen: none for any group, the empty text for channels of no group.
    std::optional<std::string> ChosenGroup() const;
    // The book's list changed: names, groups and the search follow.
    void OnChannelsChanged();
    void ShowCount();
    // Searches the archive with filter (which must pass Check). With keepView, the selection, the current row, the
    // scroll position, the count line and a playing clip stay as they were (see RefreshRows).
    void Search(const CArchiveFilter& filter, bool keepView);
    // Opens the watch connection on the archive and takes its version as seen; none when it cannot be opened.
    void Watch();
    // Takes the archive's version as seen now, before its rows are read: a change while they are read is seen by
    // the next poll.
    void MarkSeen();
    // Opens the archive at the chosen path once something is there (made by another program or by Add folder...);
    // quiet says nothing when it is no archive yet. Returns whether the archive is open now.
    bool OpenMadeArchive(bool quiet);
    void OnCounted(int generation, qint64 found, qint64 all, const QString& error);
    void OnIndexFinished(bool ok, const QString& summary);
    // Asks for the summary of the search shown when the Summary window is open; keepRows as CSummaryDlg::SetBusy
    // takes it (the same search read again).
    void RequestSummary(bool keepRows);
    // The archive changes: a summary on its way is of no use, and the Summary window shows none until a search.
    void ForgetSummary();
    void OnSummarized(int generation, const std::vector<CActivitySummary::Row>& rows, const QString& error);
    // Keeps the Summary window's size and Save folder for the next run, where the main window's Summary keeps its
    // own: either window starts from what the last one kept.
    void KeepSummarySettings();
    int64_t FirstSelectedRow() const;
    // Puts the window, the view's rows and scroll position, its selection and current row and the scroll bar in line
    // with the top row, the selection and the current row.
    void ShowWindow();
    // Brings position into view.
    void BringIntoView(int64_t position);
    // The view's selection or current row was changed from outside (a program's call): taken into the selection.
    void TakeViewSelection(bool current);
    // The list's keys and mouse; true when the event is taken.
    bool ListKey(const QKeyEvent& key);
    bool ListMouse(QEvent& event);
    std::string StartFolder() const;
    void StopPlaying();

    // IProgressView, for the clip export's progress window.
    void ShowMessage(const std::string& text) override;
    void ShowWait(bool show) override;
    void SetWaitPos(int percent) override;
    void EnableCtrls(bool enable) override;
    void PumpMessages(int n) override;
    bool CancelRequested() override { return m_cancelRequested; }

    std::unique_ptr<CPlayerChannel> m_player;
    // What the list plays: whether the Play button reads "Stop".
    CListPlayer m_listPlayer;

public:
    // The list player's state under the name the window has always had for it: the Play button reads "Stop".
    const bool& m_playing = m_listPlayer.Playing();

private:
    CWindowSeams m_seams;
    IMessageBox& m_messageBox;
    IFileChooser& m_fileChooser;
    IFileSystem& m_files;
    OpenRecording m_openRecording;
    // The program player's reason for a refused clip (SetSoundFailure); null when it gives none.
    const ISoundFailure* m_soundFailure = nullptr;
    // The main window's channel list, and the copy of its list the rows and searches are named by: a count or summary
    // on a thread of its own holds the copy it started with while the book changes.
    CChannelBook* m_book = nullptr;
    std::shared_ptr<const CChannelList> m_channels;
    std::string m_archivePath;
    std::unique_ptr<CArchive> m_archive; // the search connection; null while the archive does not exist yet
    // A second connection that only reads the archive's version: the search connection's open cursor holds the
    // snapshot its rows came from, and would never see a change.
    std::unique_ptr<CArchive> m_watch;
    int64_t m_seenVersion = -1;
    // The filter of the rows shown: what a refresh searches with again, whatever is half typed in the controls.
    std::optional<CArchiveFilter> m_shownFilter;
    CWaitDlg m_waitDlg;
    // The filter controls, wired and read as the main window's are.
    CFilterControls m_filterCtrls;
    int m_generation = 0;
    int64_t m_top = 0;
    int64_t m_current = -1;
    int64_t m_anchor = -1; // where Shift extends the selection from
    CRowRanges m_selection;
    bool m_syncing = false; // ShowWindow is at work: the view's signals are its own
    int m_rowHeight = 0;    // a row's height in the list, once known
    bool m_exporting = false;
    bool m_cancelRequested = false;
    std::string m_clipsFolder;
    std::string m_addFolder;
};
