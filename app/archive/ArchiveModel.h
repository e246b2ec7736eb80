#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractTableModel>

#include "archive/ArchivePages.h"
#include "archive/ArchiveQuery.h"
#include "loglist/ChannelList.h"

// The rows of the archive window: a search of the archive read by position (CArchivePages), a page at a time,
// wherever they are. The model holds a window of the result: at most WindowRows() rows, from Offset() on; the view
// shows those, and the archive window's own scroll bar spans the whole result, moving the window (SetOffset) as it
// goes. The bound is the view's: Qt's tree view lays out every row it has (measured over 30,000,000 rows: about a
// second and 1.1 GiB at each search), so it never has more than the window. Once the search is counted (at once
// without a level filter; with one, a day at a time between the window's events) the result is Total() rows; until
// then Total() is the rows read in order so far, and FetchTo reads on as the list scrolls. At most kMaxPages pages of
// rows are kept, the least recently shown going first. Column 0 is the recording's path; columns 1 to 8 are the log
// list's columns in its order; column 9 is the channel's name, looked up in the channel list for the rows shown (its
// tooltip: the group). A row whose recording was missing at the last index run says so in its Recording column and
// tooltip, and is greyed.
class CArchiveModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows read at a time.
    static constexpr std::size_t kPage = 200;
    // Pages kept at most.
    static constexpr std::size_t kMaxPages = 50;
    // The rows of the window, at most: a few screens, so that the view lays out little at each move of the window.
    static constexpr int kWindowRows = 2000;
    // Changes the window's size (tests use a small one); the window starts again at the first row.
    void SetWindowRows(int rows);
    int WindowRows() const { return m_windowRows; }
    // Column 0 is the recording, then the log list's columns, then the channel's name from the window's list.
    static constexpr int kCopiedColumns = kLogFieldCount + 1;
    static constexpr int kNameColumn = kCopiedColumns;
    static constexpr int kColumnCount = kNameColumn + 1;
    // The Recording column's mark for a recording that was not found by the last index run.
    static constexpr const char* kMissingMark = QT_TRANSLATE_NOOP("CArchiveModel", " (missing)");

    explicit CArchiveModel(QObject* parent = nullptr);
    ~CArchiveModel() override;

    // Starts a search of archive (which must outlive it, or the next Search or Clear) and shows its first page; the
    // views drop their selection. The search reads the archive as it is now, in one snapshot kept until the next
    // Search or Clear: the read of the last search ends first. Returns false, with no rows, when the search could
    // not run (Error() says why).
    bool Search(CArchive& archive, const CArchiveFilter& filter);
    // Shows no rows and forgets the search.
    void Clear();
    // The list the Name column names the rows by (null: none, every name empty); the views hear of the column's
    // new texts.
    void SetChannels(std::shared_ptr<const CChannelList> channels);
    const std::string& Error() const { return m_error; }

    // Counts the rest of the search now, so that Total() is its count. Returns false when counting failed.
    bool CountAll();
    // Whether the search is counted: Total() is then its count.
    bool Counted() const { return m_pages != nullptr && m_pages->Counted(); }
    // The search's count, from the snapshot its rows come from; -1 until Counted().
    int64_t Count() const { return Counted() ? m_pages->Count() : -1; }
    // The rows of the result known: its count once counted, else the rows read in order so far.
    int64_t Total() const { return m_total; }
    // Reads rows in order until Total() reaches count or the search has no more (before it is counted). Returns false
    // when reading failed.
    bool FetchTo(int64_t count);
    // Whether Total() is every row of the search.
    bool AtEnd() const { return m_pages == nullptr || m_inOrderEnd || m_pages->Counted(); }

    // The position of the window's first row in the result.
    int64_t Offset() const { return m_offset; }
    // Moves the window to start at offset (kept within the result, the window as full as the result allows); the
    // views hear of new rows in the same places, or of a reset when the window's size changes.
    void SetOffset(int64_t offset);

    // The row at position (from 0, in the whole result), read when it is not kept; position must be below Total().
    // An empty row when reading failed.
    ArchiveRow Row(int64_t position) const;
    // The pages kept now: never more than kMaxPages.
    std::size_t PagesKept() const { return m_kept.size(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The column's title ("Recording", then the log list's titles, then "Name"), as Copy rows copies it.
    static const char* Title(int column);
    // The title as the list's header shows it: "Recording" and "Name" in the window's language, the log list's titles
    // as they are in every language.
    static QString ShownTitle(int column);
    // The text of row in column, as the view shows it and Copy rows copies it (the mark of a missing recording in the
    // window's language); the Name column's from the list the model holds.
    std::string Text(const ArchiveRow& row, int column) const;

signals:
    // The search has been counted: Total() is its count now.
    void CountKnown();
    // Total() has grown (rows read in order, or the count).
    void TotalChanged();

private:
    struct Page {
        std::vector<ArchiveRow> m_rows;
        uint64_t m_used = 0;
    };
    // The page that holds position, read and kept when it is not; null when reading failed.
    const Page* PageOf(int64_t position) const;
    // The window's rows for a total of total rows.
    int WindowFor(int64_t total) const;
    // Total() becomes total; the views hear of the rows this adds to the window.
    void Grow(int64_t total);
    // Appends the next page in order (before the search is counted); the views hear of it.
    bool FetchPage();
    // One step of counting, between events; the views hear of the rows it adds.
    void CountStep();
    void ShowCounted();

    std::shared_ptr<const CChannelList> m_channels;
    std::unique_ptr<CArchivePages> m_pages;
    mutable std::map<int64_t, Page> m_kept; // by page number
    mutable uint64_t m_uses = 0;
    mutable std::string m_error;
    int64_t m_total = 0;       // Total()
    int64_t m_offset = 0;      // Offset()
    bool m_inOrderEnd = false; // reading in order found the last row
    int m_generation = 0;
    int m_windowRows = kWindowRows;
};
