#include "app/common/Settings.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStringList>

#include "app/common/QtText.h"

namespace {

// Every key the program keeps. Numbers that belong together are one text of whole numbers separated by blanks, so
// that a half-edited group cannot pass for a whole one.
const QString kMainGeometry = QStringLiteral("MainWindow/geometry");   // "x y width height"
const QString kMainMaximized = QStringLiteral("MainWindow/maximized"); // true or false
const QString kColumnWidths = QStringLiteral("MainWindow/columnWidths");
const QString kContinuous = QStringLiteral("MainWindow/continuous");
const QString kOpenFolder = QStringLiteral("Folders/openFile");
const QString kSummaryCsvFolder = QStringLiteral("Folders/summaryCsv");
const QString kClipsFolder = QStringLiteral("Folders/clips");
const QString kLastArchive = QStringLiteral("Archive/last");
const QString kSummarySize = QStringLiteral("Summary/size"); // "width height"
const QString kChannelListPath = QStringLiteral("Channels/path");

// The top strip of a window that must lie on a screen for the user to reach the title bar, and how much of it.
constexpr int kGrabStrip = 24;
constexpr int kLeastGrabWidth = 64;

const QString& FolderKey(CSettings::Folder which)
{
    switch (which) {
    case CSettings::Folder::OpenFile:
        return kOpenFolder;
    case CSettings::Folder::SummaryCsv:
        return kSummaryCsvFolder;
    case CSettings::Folder::Clips:
        return kClipsFolder;
    }
    return kOpenFolder;
}

// The whole numbers of a text such as "10 20 30"; nullopt when it is no text or any part is no whole number.
std::optional<std::vector<int>> ReadNumbers(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    std::vector<int> numbers;
    for (const QString& part : value.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        numbers.push_back(part.toInt(&ok));
        if (!ok)
            return std::nullopt;
    }
    return numbers;
}

QString WriteNumbers(const std::vector<int>& numbers)
{
    QStringList parts;
    for (const int n : numbers)
        parts << QString::number(n);
    return parts.join(QLatin1Char(' '));
}

// true or false as QSettings writes them; anything else is no truth value.
bool ReadTruth(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return value.typeId() == QMetaType::QString && value.toString() == QStringLiteral("true");
}

std::string ReadText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? ToPath(value.toString()) : std::string();
}

bool SaneSize(int width, int height)
{
    return width >= 1 && height >= 1 && width <= CSettings::kMaxSide && height <= CSettings::kMaxSide;
}

bool OnSomeScreen(const QRect& rect)
{
    const QRect strip(rect.left(), rect.top(), rect.width(), kGrabStrip);
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = strip.intersected(screen->availableGeometry());
        if (shared.width() >= std::min(kLeastGrabWidth, rect.width()) && shared.height() > 0)
            return true;
    }
    return false;
}

} // namespace

CSettings::CSettings(IFileSystem& files) : m_files(files), m_store(std::make_unique<QSettings>())
{
    // Per user only: nothing of a system-wide file is taken for the user's own.
    m_store->setFallbacksEnabled(false);
}

CSettings::~CSettings() = default;

std::optional<QRect> CSettings::MainGeometry() const
{
    const std::optional<std::vector<int>> numbers = ReadNumbers(m_store->value(kMainGeometry));
    if (!numbers || numbers->size() != 4)
        return std::nullopt;
    const std::vector<int>& n = *numbers;
    if (!SaneSize(n[2], n[3]) || n[0] < -kMaxSide || n[0] > kMaxSide || n[1] < -kMaxSide || n[1] > kMaxSide)
        return std::nullopt;
    const QRect rect(n[0], n[1], n[2], n[3]);
    if (!OnSomeScreen(rect))
        return std::nullopt;
    return rect;
}

bool CSettings::MainMaximized() const
{
    return ReadTruth(m_store->value(kMainMaximized));
}

std::vector<int> CSettings::ColumnWidths(int count) const
{
    std::vector<int> widths(static_cast<std::size_t>(std::max(count, 0)), 0);
    const std::optional<std::vector<int>> kept = ReadNumbers(m_store->value(kColumnWidths));
    if (!kept)
        return widths;
    for (std::size_t c = 0; c < widths.size() && c < kept->size(); ++c) {
        const int width = (*kept)[c];
        widths[c] = width >= 1 && width <= kMaxColumnWidth ? width : 0;
    }
    return widths;
}

std::string CSettings::LastFolder(Folder which) const
{
    const std::string folder = ReadText(m_store->value(FolderKey(which)));
    if (folder.empty() || m_files.Stat(folder, true).kind != PathKind::Directory)
        return {};
    return folder;
}

bool CSettings::Continuous() const
{
    return ReadTruth(m_store->value(kContinuous));
}

std::string CSettings::LastArchive() const
{
    const std::string path = ReadText(m_store->value(kLastArchive));
    if (path.empty() || m_files.Stat(path, true).kind != PathKind::Regular)
        return {};
    return path;
}

std::string CSettings::ChannelListPath() const
{
    const std::string path = ReadText(m_store->value(kChannelListPath));
    if (path.empty() || m_files.Stat(path, true).kind != PathKind::Regular)
        return {};
    return path;
}

std::optional<QSize> CSettings::SummarySize() const
{
    const std::optional<std::vector<int>> numbers = ReadNumbers(m_store->value(kSummarySize));
    if (!numbers || numbers->size() != 2 || !SaneSize((*numbers)[0], (*numbers)[1]))
        return std::nullopt;
    return QSize((*numbers)[0], (*numbers)[1]);
}

void CSettings::SetMainPlace(const QRect& normal, bool maximized)
{
    m_pending[kMainGeometry] = WriteNumbers({normal.x(), normal.y(), normal.width(), normal.height()});
    m_pending[kMainMaximized] = maximized;
}

void CSettings::SetColumnWidths(const std::vector<int>& widths)
{
    m_pending[kColumnWidths] = WriteNumbers(widths);
}

void CSettings::SetLastFolder(Folder which, const std::string& folder)
{
    m_pending[FolderKey(which)] = FromPath(folder);
}

void CSettings::SetContinuous(bool checked)
{
    m_pending[kContinuous] = checked;
}

void CSettings::SetLastArchive(const std::string& path)
{
    m_pending[kLastArchive] = FromPath(path);
}

void CSettings::SetChannelListPath(const std::string& path)
{
    m_pending[kChannelListPath] = FromPath(path);
}

void CSettings::SetSummarySize(const QSize& size)
{
    m_pending[kSummarySize] = WriteNumbers({size.width(), size.height()});
}

bool CSettings::Save()
{
    // QSettings never writes over a file it could not read; such a file holds nothing worth keeping.
    if (m_store->status() == QSettings::FormatError) {
        const QString name = m_store->fileName();
        m_store.reset();
        QFile::remove(name);
        m_store = std::make_unique<QSettings>();
        m_store->setFallbacksEnabled(false);
    }
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        m_store->setValue(it.key(), it.value());
    m_store->sync();
    return m_store->status() == QSettings::NoError;
}

QString CSettings::FileName() const
{
    return m_store->fileName();
}
