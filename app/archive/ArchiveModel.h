#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractTableModel>

#include "archive/ArchiveQuery.h"

// The rows of the archive window: a search of the archive read through its cursor a page at a time, as the view
// scrolls (canFetchMore/fetchMore), so the first rows of a search over millions of items show at once. Column 0 is
// the recording's path; columns 1 to 8 are the log list's columns in its order. A row whose recording was missing at
// the last index run says so in its Recording column and tooltip, and is greyed.
class CArchiveModel : public QAbstractTableModel {
public:
    // Rows read from the cursor at a time.
    static constexpr std::size_t kPage = 200;
    static constexpr int kColumnCount = kLogFieldCount + 1;
    // The Recording column's mark for a recording that was not found by the last index run.
    static constexpr const char* kMissingMark = QT_TRANSLATE_NOOP("CArchiveModel", " (missing)");

    explicit CArchiveModel(QObject* parent = nullptr);
    ~CArchiveModel() override;

    // Starts a search of archive (which must outlive it, or the next Search or Clear) and shows its first page; the
    // views drop their selection. The search reads the archive as it is now: the cursor of the last search, which
    // holds the snapshot it began with, ends first. Returns false, with no rows, when the search could not run (Error() says why).
    bool Search(CArchive& archive, const CArchiveFilter& filter);
    // Shows no rows and forgets the search.
    void Clear();
    const std::string& Error() const { return m_error; }

    // Reads every remaining row (for an export of the whole result). Returns false when reading failed.
    bool FetchAll();
    // Reads rows until count are shown or the search has no more. Returns false when reading failed.
    bool FetchTo(int count);
    // Whether the search has been read to its end.
    bool AtEnd() const { return m_query == nullptr || m_query->AtEnd(); }

    const std::vector<ArchiveRow>& Rows() const { return m_rows; }
    // The row shown at r; r must be below rowCount().
    const ArchiveRow& Row(int r) const { return m_rows[static_cast<std::size_t>(r)]; }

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

private:
    // Appends up to max rows from the cursor; the views hear of them. Returns false when reading failed.
    bool Fetch(std::size_t max);

    std::unique_ptr<CArchiveQuery> m_query;
    std::vector<ArchiveRow> m_rows;
    std::string m_error;
};
