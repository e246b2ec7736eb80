/*
 * Holds the program's one channel list with its path; Load reads it, Reload and a successful Edit
 * read the same path again, and each read bumps the generation and emits Changed.
 */
#include "app/common/ChannelBook.h"

#include "app/common/QtText.h"
#include "loglist/ChannelFile.h"

CChannelBook::CChannelBook(IFileSystem& files, QObject* parent) : QObject(parent), m_files(files)
{
}

void CChannelBook::Load(const std::string& path, bool mustExist)
{
    m_path = path;
    m_mustExist = mustExist;
    // An empty path gives an empty list without touching the file system.
    m_list = path.empty() ? CChannelList() : LoadChannelList(m_files, path, mustExist);
    ++m_generation;
    emit Changed();
}

void CChannelBook::Reload()
{
    Load(m_path, m_mustExist);
}

QStringList CChannelBook::Problems() const
{
    QStringList texts;
    for (const ChannelProblem& problem : m_list.Problems())
        texts << FromBytes(ChannelProblemText(m_path, problem));
    return texts;
}

bool CChannelBook::Edit(const ChannelKey* remove, const ChannelRule* set, QString& message)
{
    std::string text;
    if (m_path.empty()) {
        message = tr("No channel list is chosen.");
        return false;
    }
    // On failure text holds the reason; the list held stays as it was and no Changed is emitted.
    if (!EditChannelList(m_files, m_path, remove, set, text)) {
        message = FromBytes(text);
        return false;
    }
    Reload();
    return true;
}
