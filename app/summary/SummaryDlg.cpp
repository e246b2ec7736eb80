#include "app/summary/SummaryDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "app/common/IFileChooser.h"
#include "app/common/IMessageBox.h"
#include "loglist/CsvWriter.h"

namespace {

constexpr int kColumns = CActivitySummary::kColumnCount;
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

} // namespace

CSummaryDlg::CSummaryDlg(IMessageBox* messageBox, IFileChooser* fileChooser, IFileSystem& files, QWidget* parent)
    : QDialog(parent, Qt::Window), m_seams(this, messageBox, fileChooser), m_messageBox(m_seams.Box()),
      m_fileChooser(m_seams.Chooser()), m_files(files)
{
    setWindowTitle(QStringLiteral("Summary"));
    setModal(false);
    m_model = new QStandardItemModel(0, kColumns, this);
    m_model->setSortRole(kSortRole);
    for (int c = 0; c < kColumns; ++c)
        m_model->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(CActivitySummary::kColumnTitles[c]));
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

    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    auto* save = new QPushButton(QStringLiteral("Save as CSV..."), this);
    connect(copy, &QPushButton::clicked, this, &CSummaryDlg::CopyTable);
    connect(save, &QPushButton::clicked, this, &CSummaryDlg::SaveAsCsv);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addLayout(buttons);
    resize(820, 360);
}

void CSummaryDlg::SetRows(std::vector<CActivitySummary::Row> rows, const std::string& folder)
{
    m_rows = std::move(rows);
    m_folder = folder;
    // The rows go in unsorted and the view's sort is applied again after, so a column the user chose stays chosen.
    m_view->setSortingEnabled(false);
    m_model->setRowCount(0);
    for (const CActivitySummary::Row& row : m_rows) {
        m_model->appendRow({TextItem(row.m_frequency), TextItem(row.m_mode), TextItem(row.m_information),
                            NumberItem(QString::number(row.m_count), static_cast<double>(row.m_count)),
                            NumberItem(QString::fromStdString(CActivitySummary::AirtimeText(row.m_airtimeMs)),
                                       static_cast<double>(row.m_airtimeMs)),
                            TextItem(row.m_first), TextItem(row.m_last),
                            NumberItem(QString::number(row.m_levelMin), static_cast<double>(row.m_levelMin)),
                            NumberItem(QString::number(row.m_levelMax), static_cast<double>(row.m_levelMax))});
    }
    m_view->setSortingEnabled(true);
    m_view->resizeColumnsToContents();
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
    const std::optional<std::string> path = m_fileChooser.GetSavePath(m_folder, "summary.csv", "CSV file(*.csv)");
    if (!path)
        return;
    if (ExportExists(*path, m_files) && !m_messageBox.AskYesNo(*path + ":Do you want to overwrite the file?"))
        return;
    const CsvResult result = WriteTextFile(*path, CActivitySummary::CsvText(m_rows), m_files);
    if (result != CsvResult::Success)
        m_messageBox.ShowMessage(CsvResultMessage(result, *path));
}
