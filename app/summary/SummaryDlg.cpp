#include "app/summary/SummaryDlg.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "app/common/ChannelBook.h"
#include "app/common/IFileChooser.h"
#include "app/common/IMessageBox.h"
#include "app/common/QtText.h"
#include "decode/TextNumber.h"
#include "loglist/CsvWriter.h"

namespace {

constexpr int kColumns = CActivitySummary::kColumnCount;

// The header's titles, in the order of CActivitySummary::kColumnTitles (which Copy and the CSV file keep as they
// are): the designed captions Frequency(MHz) and Mode as they are in every language, the rest in the window's.
constexpr const char* kShownTitles[kColumns] = {
    "Frequency(MHz)",
    "Mode",
    QT_TRANSLATE_NOOP("CSummaryDlg", "Information"),
    QT_TRANSLATE_NOOP("CSummaryDlg", "Count"),
    QT_TRANSLATE_NOOP("CSummaryDlg", "Airtime(s)"),
    QT_TRANSLATE_NOOP("CSummaryDlg", "First"),
    QT_TRANSLATE_NOOP("CSummaryDlg", "Last"),
    QT_TRANSLATE_NOOP("CSummaryDlg", "Level min"),
    QT_TRANSLATE_NOOP("CSummaryDlg", "Level max"),
};
// The names' columns of the summary's model, after its nine; the view shows them after the Information.
constexpr int kNameColumn = kColumns;
constexpr int kGroupColumn = kColumns + 1;
constexpr int kNamedColumns = kColumns + 2;
constexpr const char* kNameTitles[2] = {QT_TRANSLATE_NOOP("CSummaryDlg", "Name"),
                                        QT_TRANSLATE_NOOP("CSummaryDlg", "Group")};
// The header of the rows by group, in the order of CActivitySummary::kGroupColumnTitles.
constexpr int kGroupColumns = CActivitySummary::kGroupColumnCount;
constexpr const char* kShownGroupTitles[kGroupColumns] = {
    QT_TRANSLATE_NOOP("CSummaryDlg", "Group"),     QT_TRANSLATE_NOOP("CSummaryDlg", "Channels"),
    QT_TRANSLATE_NOOP("CSummaryDlg", "Count"),     QT_TRANSLATE_NOOP("CSummaryDlg", "Airtime(s)"),
    QT_TRANSLATE_NOOP("CSummaryDlg", "First"),     QT_TRANSLATE_NOOP("CSummaryDlg", "Last"),
    QT_TRANSLATE_NOOP("CSummaryDlg", "Level min"), QT_TRANSLATE_NOOP("CSummaryDlg", "Level max"),
};
// Sorting follows this role: the numbers as numbers, the texts as texts.
constexpr int kSortRole = Qt::UserRole + 1;

QStandardItem* TextItem(const std::string& text)
{
    auto* item = new QStandardItem(QString::fromStdString(text));
    item->setData(QString::fromStdString(text), kSortRole);
    item->setEditable(false);
    return item;
}

QStandardItem* NumberItem(const QString& shown, double value)
{
    auto* item = new QStandardItem(shown);
    item->setData(value, kSortRole);
    item->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    item->setEditable(false);
    return item;
}

// A text shown as it is that sorts by key.
QStandardItem* KeyedItem(const std::string& text, double key)
{
    QStandardItem* item = TextItem(text);
    item->setData(key, kSortRole);
    return item;
}

// The order of a Start or End text ("YYYY/MM/DD hh:mm:ss") in time. The year is as wide as it needs (the C
// library writes years before 1000 and after 9999 with fewer or more digits), so the text's own order is not the
// time's. A text of no such form (an End left empty) sorts before every time.
double TimeKey(const std::string& text)
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d%c", &year, &month, &day, &hour, &minute, &second, &end) != 6)
        return -std::numeric_limits<double>::infinity();
    return ((((static_cast<double>(year) * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 + second;
}

// A table of the window: rows selected whole, sorted by the user's click only, the last column to the edge.
QTableView* MakeView(QStandardItemModel* model, QWidget* parent)
{
    model->setSortRole(kSortRole);
    auto* view = new QTableView(parent);
    view->setModel(model);
    // No column is sorted until the user clicks one: the summary's own order comes first.
    view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    view->setSortingEnabled(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSortIndicatorShown(true);
    return view;
}

// The numbers and times of a row, from Count to Level max, as both tables show them.
QList<QStandardItem*> CountItems(const CActivitySummary::Row& row)
{
    return {NumberItem(QString::number(row.m_count), static_cast<double>(row.m_count)),
            NumberItem(QString::fromStdString(CActivitySummary::AirtimeText(row.m_airtimeMs)),
                       static_cast<double>(row.m_airtimeMs)),
            KeyedItem(row.m_first, TimeKey(row.m_first)),
            KeyedItem(row.m_last, TimeKey(row.m_last)),
            NumberItem(QString::number(row.m_levelMin), static_cast<double>(row.m_levelMin)),
            NumberItem(QString::number(row.m_levelMax), static_cast<double>(row.m_levelMax))};
}

// Fills model with rows, leaving the view's sort as the user chose it.
template <class MakeRow>
void Fill(QTableView* view, QStandardItemModel* model, const std::vector<CActivitySummary::Row>& rows, MakeRow makeRow)
{
    // The rows go in unsorted and the view's sort is applied again after, so a column the user chose stays chosen.
    view->setSortingEnabled(false);
    model->setRowCount(0);
    for (const CActivitySummary::Row& row : rows)
        model->appendRow(makeRow(row));
    view->setSortingEnabled(true);
    view->resizeColumnsToContents();
}

} // namespace

CSummaryDlg::CSummaryDlg(IMessageBox* messageBox, IFileChooser* fileChooser, IFileSystem& files, QWidget* parent)
    : QDialog(parent, Qt::Window), m_seams(this, messageBox, fileChooser), m_messageBox(m_seams.Box()),
      m_fileChooser(m_seams.Chooser()), m_files(files)
{
    setWindowTitle(tr("Summary"));
    setModal(false);
    m_model = new QStandardItemModel(0, kNamedColumns, this);
    for (int c = 0; c < kColumns; ++c)
        m_model->setHeaderData(c, Qt::Horizontal, tr(kShownTitles[c]));
    m_model->setHeaderData(kNameColumn, Qt::Horizontal, tr(kNameTitles[0]));
    m_model->setHeaderData(kGroupColumn, Qt::Horizontal, tr(kNameTitles[1]));
    m_view = MakeView(m_model, this);
    // Name and Group come after the Information; the model keeps them last so that the nine columns keep their
    // places whether names are in use or not.
    m_view->horizontalHeader()->moveSection(kNameColumn, 3);
    m_view->horizontalHeader()->moveSection(kGroupColumn, 4);
    m_view->setColumnHidden(kNameColumn, true);
    m_view->setColumnHidden(kGroupColumn, true);
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const QString frequency = m_model->item(index.row(), 0)->text();
        emit FrequencyChosen(frequency);
    });
    m_groupModel = new QStandardItemModel(0, kGroupColumns, this);
    for (int c = 0; c < kGroupColumns; ++c)
        m_groupModel->setHeaderData(c, Qt::Horizontal, tr(kShownGroupTitles[c]));
    m_groupView = MakeView(m_groupModel, this);
    m_groupView->hide();

    m_chkByGroup = new QCheckBox(tr("By group"), this);
    m_chkByGroup->setEnabled(false);
    connect(m_chkByGroup, &QCheckBox::toggled, this, &CSummaryDlg::ShowChosenView);

    m_btnCopy = new QPushButton(tr("Copy"), this);
    m_btnSave = new QPushButton(tr("Save as CSV..."), this);
    connect(m_btnCopy, &QPushButton::clicked, this, &CSummaryDlg::CopyTable);
    connect(m_btnSave, &QPushButton::clicked, this, &CSummaryDlg::SaveAsCsv);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->hide();
    auto* buttons = new QHBoxLayout;
    // The status line takes the room beside the buttons while it shows; hidden, the stretch keeps the buttons at the
    // right in their own width.
    buttons->addWidget(m_chkByGroup);
    buttons->addWidget(m_status, 1);
    buttons->addStretch();
    buttons->addWidget(m_btnCopy);
    buttons->addWidget(m_btnSave);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addWidget(m_groupView);
    layout->addLayout(buttons);
    resize(820, 360);
}

void CSummaryDlg::SetChannelBook(const CChannelBook* book)
{
    if (m_book != nullptr)
        disconnect(m_book, nullptr, this, nullptr);
    m_book = book;
    if (book != nullptr)
        connect(book, &CChannelBook::Changed, this, &CSummaryDlg::ShowRows);
    ShowRows();
}

bool CSummaryDlg::NamesInUse() const
{
    return m_book != nullptr && !m_book->List().Empty();
}

bool CSummaryDlg::ByGroupShown() const
{
    return m_chkByGroup->isChecked() && NamesInUse();
}

QTableView* CSummaryDlg::ShownView() const
{
    return ByGroupShown() ? m_groupView : m_view;
}

void CSummaryDlg::SetRows(std::vector<CActivitySummary::Row> rows, const std::string& folder)
{
    m_rows = std::move(rows);
    m_folder = folder;
    SetStatus({});
    ShowRows();
}

void CSummaryDlg::ShowRows()
{
    const bool names = NamesInUse();
    if (names) {
        CActivitySummary::ApplyNames(m_rows, m_book->List());
        m_groupRows = CActivitySummary::ByGroup(m_rows);
    } else {
        m_groupRows.clear();
    }
    // Shown before the rows go in, so that the columns are fitted to them.
    m_view->setColumnHidden(kNameColumn, !names);
    m_view->setColumnHidden(kGroupColumn, !names);
    Fill(m_view, m_model, m_rows, [](const CActivitySummary::Row& row) {
        QList<QStandardItem*> items{KeyedItem(row.m_frequency, ReadNumber(row.m_frequency)), TextItem(row.m_mode),
                                    TextItem(row.m_information)};
        items += CountItems(row);
        items += {TextItem(row.m_name), TextItem(row.m_group)};
        return items;
    });
    const QString noGroup = tr("(no group)");
    Fill(m_groupView, m_groupModel, m_groupRows, [&noGroup](const CActivitySummary::Row& row) {
        // The rows of no group sort before every group, whatever the window calls them.
        QStandardItem* group = TextItem(row.m_group);
        if (row.m_group.empty())
            group->setText(noGroup);
        QList<QStandardItem*> items{group,
                                    NumberItem(QString::number(row.m_channels), static_cast<double>(row.m_channels))};
        items += CountItems(row);
        return items;
    });
    // Without names every row is of no group: nothing to add up.
    if (!names)
        m_chkByGroup->setChecked(false);
    m_chkByGroup->setEnabled(names);
    ShowChosenView();
}

void CSummaryDlg::ShowChosenView()
{
    const bool byGroup = ByGroupShown();
    m_groupView->setVisible(byGroup);
    m_view->setVisible(!byGroup);
    if (m_fitToColumns)
        FitToColumns();
}

void CSummaryDlg::SetBusy(bool keepRows)
{
    if (!keepRows) {
        m_rows.clear();
        m_groupRows.clear();
        m_model->setRowCount(0);
        m_groupModel->setRowCount(0);
    }
    SetStatus(tr("Summarizing..."));
    m_busy = true;
}

void CSummaryDlg::SetFailed(const QString& reason)
{
    m_rows.clear();
    m_groupRows.clear();
    m_model->setRowCount(0);
    m_groupModel->setRowCount(0);
    SetStatus(tr("The summary could not be made: %1").arg(reason));
}

void CSummaryDlg::SetStatus(const QString& text)
{
    m_busy = false;
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
    // Rows that are on their way, or none for a failure, are not the summary: nothing copies or saves them.
    const bool rowsAreTheSummary = text.isEmpty();
    m_view->setEnabled(rowsAreTheSummary);
    m_groupView->setEnabled(rowsAreTheSummary);
    m_btnCopy->setEnabled(rowsAreTheSummary);
    m_btnSave->setEnabled(rowsAreTheSummary);
}

void CSummaryDlg::SetKeptSize(const QSize& size)
{
    m_fitToColumns = false;
    resize(size);
}

void CSummaryDlg::FitToColumns()
{
    // Before the window shows, its view has no width of its own to measure against.
    if (!isVisible())
        return;
    QTableView* view = ShownView();
    QHeaderView* header = view->horizontalHeader();
    // The last column stretches to the view's edge: what the columns need is measured with it at its contents'
    // width.
    header->setStretchLastSection(false);
    view->resizeColumnToContents(header->logicalIndex(header->count() - 1));
    const int columns = header->length();
    header->setStretchLastSection(true);
    // Beside the columns: the view's frame, the layout's margins and room for the vertical scroll bar whether it
    // shows or not, so that rows coming later hide no column.
    const QScrollBar* bar = view->verticalScrollBar();
    const int around = width() - view->viewport()->width() + (bar->isVisible() ? 0 : bar->sizeHint().width());
    int fitted = columns + around;
    if (const QScreen* shown = screen())
        fitted = std::min(fitted, shown->availableGeometry().width());
    fitted = std::max(fitted, width());
    if (fitted != width())
        resize(fitted, height());
    m_fittedSize = size();
}

void CSummaryDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A size other than the one fitted last, once the window shows, is the user's.
    if (isVisible() && m_fittedSize.isValid() && event->size() != m_fittedSize)
        m_fitToColumns = false;
}

std::string CSummaryDlg::TableText() const
{
    const QTableView* view = ShownView();
    const QStandardItemModel* model = view == m_groupView ? m_groupModel : m_model;
    const QHeaderView* header = view->horizontalHeader();
    std::vector<int> columns;
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!header->isSectionHidden(c))
            columns.push_back(c);
    }
    const auto title = [&](int c) {
        if (model == m_groupModel)
            return CActivitySummary::kGroupColumnTitles[c];
        return c == kNameColumn ? "Name" : c == kGroupColumn ? "Group" : CActivitySummary::kColumnTitles[c];
    };
    QString text;
    for (std::size_t i = 0; i < columns.size(); ++i)
        text += (i > 0 ? QStringLiteral("\t") : QString()) + QString::fromLatin1(title(columns[i]));
    text += QLatin1Char('\n');
    for (int r = 0; r < model->rowCount(); ++r) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            text += (i > 0 ? QStringLiteral("\t") : QString()) + model->item(r, columns[i])->text();
        text += QLatin1Char('\n');
    }
    return text.toStdString();
}

void CSummaryDlg::CopyTable()
{
    QApplication::clipboard()->setText(QString::fromStdString(TableText()));
}

void CSummaryDlg::SaveAsCsv()
{
    const std::string folder = m_saveFolder.empty() ? m_folder : m_saveFolder;
    const bool byGroup = ByGroupShown();
    const std::optional<std::string> path = m_fileChooser.GetSavePath(
        folder, byGroup ? "summary-by-group.csv" : "summary.csv", ToBytes(tr("CSV file(*.csv)")));
    if (!path)
        return;
    if (ExportExists(*path, m_files) && !m_messageBox.AskYesNo(*path + ":Do you want to overwrite the file?"))
        return;
    // What is shown: the groups, the rows with their names, or the rows alone as before names.
    const std::string text = byGroup        ? CActivitySummary::GroupCsvText(m_groupRows)
                             : NamesInUse() ? CActivitySummary::CsvTextWithNames(m_rows)
                                            : CActivitySummary::CsvText(m_rows);
    const CsvResult result = WriteTextFile(*path, text, m_files);
    if (result != CsvResult::Success) {
        m_messageBox.ShowMessage(CsvResultMessage(result, *path));
        return;
    }
    m_saveFolder = ToPath(QFileInfo(FromPath(*path)).path());
}
