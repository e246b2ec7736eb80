#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <QDialog>
#include <QIcon>
#include <QRect>
#include <QTimer>

#include "app/common/FilterControls.h"
#include "app/common/WindowSeams.h"
#include "audio/ListPlayer.h"
#include "app/common/WaitDlg.h"
#include "load/ILoadView.h"
#include "app/summary/SummaryDlg.h"
#include "fileio/IFileSystem.h"
#include "load/LogLoader.h"
#include "decode/LogItem.h"
#include "loglist/LogFilter.h"
#include "loglist/ShownLogs.h"

class CArchiveDlg;
class CDialogBuilder;
class CPlayerChannel;
class CChannelBook;
class CTimelineBinding;
class IFileChooser;
class IMessageBox;
class ISoundFailure;
class ISoundPlayer;
class QCheckBox;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QTreeView;
class CLogModel;
class CTimelineWidget;

// The main window: opens a recording, shows its log through the filters, exports the shown items and plays them.
// It owns all state of a run. The filter state is the inherited CLogFilter (m_modeFlag, m_levelH, m_levelL,
// m_levelAll, m_infoFilter, m_freqFilter), read from the controls before every filter pass.
class CKolvaneDlg : public QDialog, public ILoadView, public CLogFilter {
    Q_OBJECT
public:
    // player plays the clips. messageBox and fileChooser stand in for Qt's message boxes and file dialog; null means
    // the real ones. The window is fully initialised when the constructor returns.
    explicit CKolvaneDlg(ISoundPlayer& player, IMessageBox* messageBox = nullptr, IFileChooser* fileChooser = nullptr,
                         QWidget* parent = nullptr);
    ~CKolvaneDlg() override;

    // The control with a template id (Update and Write to CSV have no member of their own); nullptr when none.
    QWidget* GetDlgItem(int id) const;

    // The channel list the window and the windows it opens show names from; empty until the program's start (or a
    // test) loads one.
    CChannelBook& ChannelBook() { return *m_channelBook; }

    // The system menu's commands: IDM_ABOUTBOX shows the About box; other commands are left to the window system.
    void OnSysCommand(int id, int param);
    // The window's key routing, applied to every key event meant for this window or one of its controls: Enter
    // plays the selected row and moves on (PlayLog(true, true)), except in a level edit, where it runs the filter
    // pass of Update; Escape does nothing; Alt+Space opens the system menu, F1 the About box; Ctrl+O clicks Open
    // File and Ctrl+Q QUIT. Returns true when the event was consumed. During a load Enter is swallowed unhandled
    // and Escape cancels the load.
    bool PreTranslateMessage(QObject* target, QEvent* event);

    // The progress strip along the bottom edge: position i of total n. Repaints the strip only when its percentage
    // moved by more than one point since the last repaint; a total of 0 repaints nothing.
    void SetProgress(int i, int n);
    void RefreshProgress();

    // Loading. Open File offers the existing files of OpenFolder(): the folder of the current recording; before
    // any load the folder of the recording on show when the window last closed, while that still exists, else the
    // working folder.
    void OnOpenFile();
    std::string OpenFolder() const;
    // Loads path (file-system encoding). Every outcome reaches the user through a message box or the list. probe
    // says what a missing path means: Open File creates it as the design's probe does; the command line and a drop
    // never create a file. A cancel (CancelLoad) stops the load after the block being read; a close request made
    // meanwhile cancels it and closes the window when the load has stopped.
    void LoadLogFile(std::string path, CLogLoader::Probe probe = CLogLoader::Probe::CreateMissing);
    bool IsLoading() const { return m_loading; }
    // Asks a running load to stop (the progress window's Cancel, Escape, a close request); nothing without a load.
    void CancelLoad();

    // The Summary window (Ctrl+I): opened over this window on first use, then shown again; it follows every filter
    // pass while it is open. Null until first opened.
    void ShowSummary();
    // The selected rows of the list, in list order.
    std::vector<int> SelectedRows() const;
    // Copy rows: the list's column titles, then each of rows with its texts in column order, tab-separated, each
    // line ending in "\n".
    std::string RowsText(const std::vector<int>& rows) const;
    // Copy rows (Ctrl+C in the list): RowsText of the selected rows on the clipboard; nothing when none is selected.
    void CopyRows();
    // Export clips of selected rows... (Ctrl+E): the clips of the selected rows, or of every shown row when none is
    // selected, into a folder the user chooses (CClipExportJob), named by their rows' numbers in the list (1-based).
    // The folder dialog starts where the last export went, else in OpenFolder(). Nothing during a load; the export
    // holds the window as a load does (Cancel, Escape and a close request stop it between two clips).
    void ExportClips();
    // The list's context menu: Play, Copy rows, Export clips of selected rows..., Summary..., Open Archive...
    void ShowListMenu(const QPoint& globalPos);
    CSummaryDlg* m_summaryDlg = nullptr;
    // Open Archive... (Ctrl+Shift+O): the archive window, made on first use (asking for an archive then), then shown
    // again. It plays through this window's player; its "Open recording" loads here and selects the row.
    void OpenArchive();
    CArchiveDlg* m_archiveDlg = nullptr;

    // ILoadView.
    void ShowMessage(const std::string& text) override;
    void ShowWait(bool show) override;
    void SetWaitPos(int percent) override;
    // Switches the 21 input controls; switched on again, the filter controls are read back (GetFilterCtrls).
    void EnableCtrls(bool enable) override;
    void SetFileText(const std::string& text) override;
    // Checks every filter's ALL box and every mode box, then runs a filter pass.
    void SetFilterDefault() override;
    // Handles pending window events without waiting; nothing for n of 0 or less.
    void PumpMessages(int n) override;
    // Empties the list view; the path and count lines then describe the emptied lists (the recording being loaded,
    // "0/0 log(s)").
    void ClearListView() override;
    bool CancelRequested() override { return m_cancelRequested; }

    // The list view. InitLogColumns returns 0 when all eight columns exist, 1 otherwise. ShowLogList shows the rows
    // of m_shownLogs as they are now, in order, with no row selected; the view reads only the rows it paints.
    int InitLogColumns();
    void ShowLogList();

    // The filters: RefreshLogList is one filter pass (GetFilterCtrls, then UpdateLogList).
    void RefreshLogList();
    void GetFilterCtrls();
    void UpdateLogList();
    // Gives the Summary window the rows the list shows, when it is open.
    void RefreshSummary();

    // Writes the shown items to m_csvPath, asking before an existing file is replaced.
    void WriteCsv();

    // Stops a playing clip; with play, cuts the first selected row's audio into m_exeDir + "out.wav" and plays it;
    // with advance, moves the selection to the next row. With Continuous ticked a clip started here begins a run.
    void PlayLog(bool play, bool advance);
    // Timer 1: the clip has had its time. The button waits for the player's word while the player still plays the
    // clip; it reads "Play" again at once when the player has let the clip go without one (or refused it).
    void OnTimer(int id);
    // The player's clip has played to its end: the playing row loses its mark and the button reads "Play" in the
    // same event; in a run the next row is selected and plays (when the player could not take it queued), until the
    // last row has played.
    void OnClipFinished();
    // The player has begun the queued clip of a run: the mark, the selection, the button and timer 1 and the
    // playhead go to its row in the same event, and the row after it is queued.
    void OnNextClipStarted();
    // In a run with Continuous ticked, cuts the next row's clip while the playing one sounds and hands it to the
    // player, to sound right after the playing clip's last sample. Says nothing when the clip cannot be cut or the
    // player refuses it: the run then plays that row when the playing clip ends, as StartClip does.
    void QueueNextClip();

    // Which item of m_allLogs row r of the list shows, -1 for none; the row that shows item i, -1 when the filters
    // hide it.
    int RowItem(int row) const { return Shown().RowItem(row); }
    int ItemRow(int item) const { return Shown().ItemRow(item); }
    // Selects row alone, as the current row, and scrolls it into view.
    void SelectRow(int row);

    // Closing during a load cancels the load; the window closes when the load has stopped, and keeps its settings
    // for the next run then (SaveSettings).
    void done(int result) override;

    // A file dragged onto the window, onto any of its controls, opens when it is dropped (the first local file of
    // several), unless a load is running. Returns true when the event was taken; other drags go their own way.
    bool OnDragEvent(QObject* target, QEvent* event);
    // The first local file that a drag carries, in the file system's encoding; nullopt when it carries none.
    static std::optional<std::string> DraggedFile(const QMimeData* mime);

    CWaitDlg m_waitDlg;
    LogList m_allLogs;
    // The items the last filter pass kept, as indices into m_allLogs in list order; row r of the list is item
    // m_shownLogs[r] of m_allLogs.
    LogIndexList m_shownLogs;
    // The shown items, read through m_allLogs.
    ShownLogs Shown() const { return {m_allLogs, m_shownLogs}; }
    std::string m_wavPath;
    std::string m_csvPath;
    // The load's reading failed before the end: the lists hold only what came before.
    bool m_listIncomplete = false;
    std::string m_exeDir;
    // Where recordings are read and exports and clips written: the system's files; tests put files in memory here.
    IFileSystem* m_files = &IFileSystem::Native();
    int m_progressMax = 0;
    int m_progressPos = 0;
    QRect m_progressRect;
    double m_progressPct = 0.0;
    QIcon m_hIcon;
    QPushButton* m_btnOpen = nullptr;
    std::array<QCheckBox*, 20> m_chkMode{}; // the first nine are the mode boxes; the rest are never bound
    QTreeView* m_listLog = nullptr;
    CLogModel* m_logModel = nullptr; // the rows of m_listLog: Shown(), owned by the dialog
    QLineEdit* m_editFile = nullptr;
    QLineEdit* m_editCount = nullptr;
    QLineEdit* m_editFreq = nullptr;
    QLineEdit* m_editInfo = nullptr;
    QLineEdit* m_editLevelL = nullptr;
    QLineEdit* m_editLevelH = nullptr;
    QCheckBox* m_chkLevelAll = nullptr;
    QCheckBox* m_chkFreqAll = nullptr;
    QCheckBox* m_chkInfoAll = nullptr;
    QPushButton* m_btnPlay = nullptr;
    QPushButton* m_btnAllOn = nullptr;
    QPushButton* m_btnAllOff = nullptr;
    QPushButton* m_btnQuit = nullptr;

    // The strip that shows the whole recording, and the box that makes a played clip go on to the next row.
    CTimelineWidget* m_timeline = nullptr;
    QCheckBox* m_chkContinuous = nullptr;
    // The open recording's length in seconds, as the load measured it.
    double m_recordingSeconds = 0.0;

    // Timer 1, single-shot.
    QTimer m_playTimer;
    // The menu standing in for the system menu, which Linux window managers keep to themselves.
    QMenu* m_sysMenu = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The controls follow the window's size (CDialogBuilder::Relayout): the list takes the extra room.
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void DoDataExchange();
    bool OnInitDialog();
    void ConnectEvents();
    int FirstSelectedRow() const;
    void ShowSystemMenu(const QPoint& globalPos);
    // Widens the Information column to the list's right edge when there is room, never below its own width.
    void FitInformationColumn();
    // The end of a load or a clip export: a close requested meanwhile is carried out now.
    void EndLongJob();
    // The timeline's binding to the list and its player, the player's clip end to OnClipFinished and its next clip
    // to OnNextClipStarted; unticking Continuous drops a queued clip.
    void ConnectTimeline();
    // After each filter pass: the timeline greys what the pass hides, the playing row keeps its mark, a run ends.
    void OnFilterPass();
    // Cuts row's clip to clipPath and plays it: the playing state and timer 1 as PlayLog has them, the mark, the
    // playhead and, with Continuous ticked, a run whose next clip is queued at once. Shows "Playback failed:
    // REASON" ("再生に失敗しました。") and returns false when the clip could not be cut (after the cutter's message)
    // or the player refused it (REASON the player's, such as "no sound output device").
    bool StartClip(int row, const std::string& clipPath);
    // The list player's item has changed: the list's mark and the timeline's playhead follow it.
    void ShowPlayingItem();
    // What persists from one run to the next (CSettings): read once the controls exist, written when the window
    // closes. Only what this run knows is written: a window never shown keeps the place it had, a run that opened no
    // archive the archive it had.
    void RestoreSettings();
    void SaveSettings();

    // This window's channel on the player that every window shares, and the player as this window uses it.
    std::unique_ptr<CPlayerChannel> m_playerChannel;
    ISoundPlayer& m_player;
    // What the list plays: the playing row, the continuous run.
    CListPlayer m_listPlayer;

public:
    // The list player's state, under the names the window has always had for it: the Play button reads "Stop"; the
    // item of m_allLogs whose clip plays (the mark and the playhead), -1 when none.
    const bool& m_playing = m_listPlayer.Playing();
    const int& m_playingItem = m_listPlayer.PlayingItem();

private:
    CWindowSeams m_seams;
    IMessageBox* m_messageBox;
    IFileChooser* m_fileChooser;
    // The player's reason for a refused clip, when it can give one (the program's player can; a test's may).
    const ISoundFailure* m_soundFailure;
    std::unique_ptr<CDialogBuilder> m_builder;
    std::unique_ptr<CChannelBook> m_channelBook;
    // The filter controls above, wired and read as the archive window's are.
    CFilterControls m_filterCtrls;
    // A load or a clip export runs and handles window events as it goes.
    bool m_loading = false;
    bool m_cancelRequested = false;
    bool m_closePending = false;
    int m_closeResult = QDialog::Rejected;
    bool m_listFilling = false;
    // The last time PumpMessages handled events, and the least time between two that it handles.
    static constexpr std::chrono::milliseconds kPumpGap{4};
    std::chrono::steady_clock::time_point m_lastPump;
    bool m_pumped = false;
    bool m_pumpSparingly = false; // during a load
    int m_infoColumnWidth = 0;    // the Information column's width as InitLogColumns or the user made it
    bool m_fittingInfo = false;   // FitInformationColumn is widening it: no width of the user's
    std::string m_clipsFolder;    // where the last clip export went
    std::string m_keptOpenFolder; // where Open File started when the window closed last, while no recording is open
    // The timeline strip's wiring to the list, its items and the list player; made once the list has its model.
    std::unique_ptr<CTimelineBinding> m_timelineBinding;
};
