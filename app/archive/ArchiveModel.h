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

// The rows of the archive window: a search of the archive read by position (CArchivePages), a page at a time as the
// view shows rows, wherever they are. Once the search is counted (at once without a level filter; with one, a day
// at a time between the window's events) the list has a row for every item of a result of up to kMaxSpan rows, so
// its scroll bar spans it all; until then, and beyond kMaxSpan, rows come in order as the view scrolls
// (canFetchMore/fetchMore). The bound is the view's: Qt's tree view lays out every row it has (measured over
// 30,000,000 rows: about a second and 1.1 GiB at each search). At most kMaxPages pages of rows are kept, the least
// recently shown going first. Column 0 is the recording's path; columns 1 to 8 are the log list's columns in its
// order. A row whose recording was missing at the last index run says so in its Recording column and tooltip, and
// is greyed.
class CArchiveModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows read at a time.
    static constexpr std::size_t kPage = 200;
    // Pages kept at most.
    static constexpr std::size_t kMaxPages = 50;
    // The rows the list has at once when the search is counted, at most (SetMaxSpan changes it for the searches
    // that follow).
    static constexpr int kMaxSpan = 1000000;
    void SetMaxSpan(int rows) { m_maxSpan = rows; }
    static constexpr int kColumnCount = kLogFieldCount + 1;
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
    const std::string& Error() const { return m_error; }

    // Counts the rest of the search now, so that the list has every row of it. Returns false when counting failed.
    bool CountAll();
    // Whether the search is counted: rowCount() is then its count, up to kMaxSpan.
    bool Counted() const { return m_pages != nullptr && m_pages->Counted(); }
    // The search's count, from the snapshot its rows come from; -1 until Counted().
    int64_t Count() const { return Counted() ? m_pages->Count() : -1; }
    // Reads rows in order until count are shown or the search has no more (before it is counted). Returns false
    // when reading failed.
    bool FetchTo(int count);
    // Whether the list has every row of the search.
    bool AtEnd() const
    {
        return m_pages == nullptr || m_inOrderEnd || (m_pages->Counted() && m_shown >= m_pages->Count());
    }

    // The row at r, read when it is not kept; r must be below rowCount(), or below Count() once counted. An empty row
    // when reading failed.
    ArchiveRow Row(int r) const;
    // The pages kept now: never more than kMaxPages.
    std::size_t PagesKept() const { return m_kept.size(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The column's title ("Recording", then the log list's titles), as Copy rows copies it.
    static const char* Title(int column);
    // The title as the list's header shows it: "Recording" in the window's language, the log list's titles as they
    // are in every language.
    static QString ShownTitle(int column);
    // The text of row in column, as the view shows it and Copy rows copies it (the mark of a missing recording in the
    // window's language).
    static std::string Text(const ArchiveRow& row, int column);

signals:
    // The search has been counted: the list has every row of it now.
    void CountKnown();

private:
    struct Page {
        std::vector<ArchiveRow> m_rows;
        uint64_t m_used = 0;
    };
    // The page that holds row r, read and kept when it is not; null when reading failed.
    const Page* PageOf(int r) const;
    // Appends the next page in order (before the search is counted); the views hear of it.
    bool FetchPage();
    // One step of counting, between events; the views hear of the rows it adds.
    void CountStep();
    void ShowCounted();

    std::unique_ptr<CArchivePages> m_pages;
    mutable std::map<int64_t, Page> m_kept; // by page number
    mutable uint64_t m_uses = 0;
    mutable std::string m_error;
    int m_shown = 0;           // the rows the list has
    bool m_inOrderEnd = false; // reading in order found the last row
    int m_generation = 0;
    int m_maxSpan = kMaxSpan;
};
