/*
 * Converts between the core's std::string bytes and QString: texts as UTF-8, paths through QFile's
 * file-name encoding.
 */
#include "app/common/QtText.h"

#include <QFile>

QString FromBytes(const std::string& text)
{
    // Passing the size keeps any embedded NUL bytes in the text.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToBytes(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString FromPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string ToPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}
