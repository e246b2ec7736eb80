#pragma once

#include <string>
#include <vector>

#include <QDialog>
#include <QPointer>

#include "app/common/WindowSeams.h"
#include "fileio/IFileSystem.h"
#include "loglist/ActivitySummary.h"

class CChannelBook;
class IFileChooser;
class IMessageBox;
class QCheckBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

// The "Summary" window: what was active among the rows the list shows, one line per channel, mode and information
// text (see CActivitySummary). Non-modal and resizable; the table sorts by any column; Copy puts it on the
// clipboard tab-separated with its header, in the order shown; Save as CSV... writes the same bytes as
// kolvane-cli --summary, in the summary's own order whatever the view's. A double-click on a row asks for that
// frequency in the list's Frequency filter.
// With a channel list in use (SetChannelBook, a list with rules) the rows show their Name and Group after the
// Information, and "By group" shows them added up by group instead (CActivitySummary::ByGroup); Copy and Save as
// CSV... then give what is shown: Copy its columns as shown, the file the summary with Name and Group as its last
// columns (the bytes of kolvane-cli --summary with the same list), or the groups' (CActivitySummary::GroupCsvText,
// the rows of no group with an empty Group). Without one the window and its CSV are as they were before names.
class CSummaryDlg : public QDialog {
    Q_OBJECT
public:
    // messageBox and fileChooser: the main window's stand-ins in tests, null for Qt's own, owned by this window;
    // files is where Save as CSV... writes. All must outlive the window.
    CSummaryDlg(IMessageBox* messageBox, IFileChooser* fileChooser, IFileSystem& files, QWidget* parent = nullptr);

    // The channel list the rows are named from (null: none), followed as it changes; book must outlive the window
    // or be destroyed as a QObject (the window then has none).
    void SetChannelBook(const CChannelBook* book);
    // Whether the rows are named: a book is set and its list has rules.
    bool NamesInUse() const;
    // Whether the rows show added up by group ("By group" ticked, with names in use).
    bool ByGroupShown() const;

    // Shows rows (in the summary's order) and keeps them for Save as CSV...; folder is where saving starts. Ends a
    // busy or failed state.
    void SetRows(std::vector<CActivitySummary::Row> rows, const std::string& folder);
    // For a window whose rows are worked out elsewhere while it shows: says that they are on their way, with Copy
    // and Save as CSV... off until SetRows. keepRows leaves the rows of before in view, greyed (the same search read
    // again); otherwise they go (another search).
    void SetBusy(bool keepRows);
    // Says why no rows could be worked out; the rows go, Copy and Save as CSV... stay off until SetRows.
    void SetFailed(const QString& reason);
    // Whether SetBusy was called since the last SetRows or SetFailed.
    bool Busy() const { return m_busy; }

    // The table shown as Copy puts it on the clipboard: the header (the CSV's titles), then one line per row in the
    // order shown, the columns shown in their order, fields separated by tabs, lines ending in "\n".
    std::string TableText() const;
    // Copy: TableText on the clipboard.
    void CopyTable();
    // Save as CSV...: asks for a path (starting where the last save went, else in SetRows' folder), asks before
    // replacing an existing file, writes, and says what failed.
    void SaveAsCsv();
    // The folder of the last file Save as CSV... wrote; empty before any. SetSaveFolder sets it, as kept from an
    // earlier run (empty: none).
    const std::string& SaveFolder() const { return m_saveFolder; }
    void SetSaveFolder(const std::string& folder) { m_saveFolder = folder; }
    // The size kept from an earlier run: the window takes it and no longer widens itself to its columns.
    void SetKeptSize(const QSize& size);

    // The summary's rows: the nine columns of CActivitySummary::kColumnTitles, then Name and Group (shown after the
    // Information, hidden without names in use).
    QTableView* m_view = nullptr;
    QStandardItemModel* m_model = nullptr;
    // The rows by group, in the columns of CActivitySummary::kGroupColumnTitles; shown in m_view's place by group.
    QTableView* m_groupView = nullptr;
    QStandardItemModel* m_groupModel = nullptr;
    QCheckBox* m_chkByGroup = nullptr;
    // The line above the buttons that says a busy or failed state; hidden while the rows are the summary.
    QLabel* m_status = nullptr;
    QPushButton* m_btnCopy = nullptr;
    QPushButton* m_btnSave = nullptr;

signals:
    // A row was double-clicked: show only its frequency (the Frequency text without blanks).
    void FrequencyChosen(const QString& frequency);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Names the rows from the book (when names are in use) and fills both tables with them, keeping each view's sort.
    void ShowRows();
    // Shows the table the check box asks for.
    void ShowChosenView();
    // The table in view: m_groupView by group, else m_view.
    QTableView* ShownView() const;
    // Widens the window, up to its screen's width, so that every column shows without a scroll bar; never narrows
    // it.
    void FitToColumns();
    // Shows text in the status line (none: hides it), and turns the rows' commands on when there is none.
    void SetStatus(const QString& text);

    CWindowSeams m_seams;
    IMessageBox& m_messageBox;
    IFileChooser& m_fileChooser;
    IFileSystem& m_files;
    QPointer<const CChannelBook> m_book;
    std::vector<CActivitySummary::Row> m_rows;
    std::vector<CActivitySummary::Row> m_groupRows; // ByGroup of m_rows, with names in use; empty otherwise
    std::string m_folder;
    std::string m_saveFolder;
    bool m_busy = false;
    // The window widens itself to its columns as rows come, until its size is the user's: resized by hand, or kept
    // from an earlier run.
    bool m_fitToColumns = true;
    QSize m_fittedSize;
};
