#include "app/summary/SummaryDlg.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include <QApplication>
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

} // namespace

CSummaryDlg::CSummaryDlg(IMessageBox* messageBox, IFileChooser* fileChooser, IFileSystem& files, QWidget* parent)
    : QDialog(parent, Qt::Window), m_seams(this, messageBox, fileChooser), m_messageBox(m_seams.Box()),
      m_fileChooser(m_seams.Chooser()), m_files(files)
{
    setWindowTitle(tr("Summary"));
    setModal(false);
    m_model = new QStandardItemModel(0, kColumns, this);
    m_model->setSortRole(kSortRole);
    for (int c = 0; c < kColumns; ++c)
        m_model->setHeaderData(c, Qt::Horizontal, tr(kShownTitles[c]));
    m_view = new QTableView(this);
    m_view->setModel(m_model);
    // No column is sorted until the user clicks one: the summary's own order comes first.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->horizontalHeader()->setSortIndicatorShown(true);
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const QString frequency = m_model->item(index.row(), 0)->text();
        emit FrequencyChosen(frequency);
    });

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
    buttons->addWidget(m_status, 1);
    buttons->addStretch();
    buttons->addWidget(m_btnCopy);
    buttons->addWidget(m_btnSave);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addLayout(buttons);
    resize(820, 360);
}

void CSummaryDlg::SetRows(std::vector<CActivitySummary::Row> rows, const std::string& folder)
{
    m_rows = std::move(rows);
    m_folder = folder;
    SetStatus({});
    // The rows go in unsorted and the view's sort is applied again after, so a column the user chose stays chosen.
    m_view->setSortingEnabled(false);
    m_model->setRowCount(0);
    for (const CActivitySummary::Row& row : m_rows) {
        m_model->appendRow({KeyedItem(row.m_frequency, ReadNumber(row.m_frequency)), TextItem(row.m_mode),
                            TextItem(row.m_information),
                            NumberItem(QString::number(row.m_count), static_cast<double>(row.m_count)),
                            NumberItem(QString::fromStdString(CActivitySummary::AirtimeText(row.m_airtimeMs)),
                                       static_cast<double>(row.m_airtimeMs)),
                            KeyedItem(row.m_first, TimeKey(row.m_first)), KeyedItem(row.m_last, TimeKey(row.m_last)),
                            NumberItem(QString::number(row.m_levelMin), static_cast<double>(row.m_levelMin)),
                            NumberItem(QString::number(row.m_levelMax), static_cast<double>(row.m_levelMax))});
    }
    m_view->setSortingEnabled(true);
    m_view->resizeColumnsToContents();
    if (m_fitToColumns)
        FitToColumns();
}

void CSummaryDlg::SetBusy(bool keepRows)
{
    if (!keepRows) {
        m_rows.clear();
        m_model->setRowCount(0);
    }
    SetStatus(tr("Summarizing..."));
    m_busy = true;
}

void CSummaryDlg::SetFailed(const QString& reason)
{
    m_rows.clear();
    m_model->setRowCount(0);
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
    QHeaderView* header = m_view->horizontalHeader();
    // The last column stretches to the view's edge: what the columns need is measured with it at its contents'
    // width.
    header->setStretchLastSection(false);
    m_view->resizeColumnToContents(kColumns - 1);
    const int columns = header->length();
    header->setStretchLastSection(true);
    // Beside the columns: the view's frame, the layout's margins and room for the vertical scroll bar whether it
    // shows or not, so that rows coming later hide no column.
    const QScrollBar* bar = m_view->verticalScrollBar();
    const int around = width() - m_view->viewport()->width() + (bar->isVisible() ? 0 : bar->sizeHint().width());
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
    QString text;
    for (int c = 0; c < kColumns; ++c)
        text += (c > 0 ? QStringLiteral("\t") : QString()) + QString::fromLatin1(CActivitySummary::kColumnTitles[c]);
    text += QLatin1Char('\n');
    for (int r = 0; r < m_model->rowCount(); ++r) {
        for (int c = 0; c < kColumns; ++c)
            text += (c > 0 ? QStringLiteral("\t") : QString()) + m_model->item(r, c)->text();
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
    const std::optional<std::string> path =
        m_fileChooser.GetSavePath(folder, "summary.csv", ToBytes(tr("CSV file(*.csv)")));
    if (!path)
        return;
    if (ExportExists(*path, m_files) && !m_messageBox.AskYesNo(*path + ":Do you want to overwrite the file?"))
        return;
    const CsvResult result = WriteTextFile(*path, CActivitySummary::CsvText(m_rows), m_files);
    if (result != CsvResult::Success) {
        m_messageBox.ShowMessage(CsvResultMessage(result, *path));
        return;
    }
    m_saveFolder = ToPath(QFileInfo(FromPath(*path)).path());
}
