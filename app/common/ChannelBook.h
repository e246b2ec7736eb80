#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

#include "fileio/IFileSystem.h"
#include "loglist/ChannelList.h"

// The channel list the windows show names from: one for the program, owned by the main window and handed to the
// windows that show transmissions, so that a channel named in one is named in all of them at once.
class CChannelBook : public QObject {
    Q_OBJECT

public:
    // files must outlive the book. It starts empty, with no path.
    explicit CChannelBook(IFileSystem& files, QObject* parent = nullptr);

    // Reads the list at path (empty: no list) in the place of the one held, and emits Changed. A missing file is an
    // empty list, and a problem only when mustExist. Problems() tells what could not be used.
    void Load(const std::string& path, bool mustExist);
    // Reads the same file again.
    void Reload();

    const std::string& Path() const { return m_path; }
    const CChannelList& List() const { return m_list; }
    // What the last read could not use, each as the user reads it ("PATH, line N: ..."); empty when all was read.
    QStringList Problems() const;
    // Grows with every change of the list held: a cache of rules per item is current while it is unchanged.
    std::uint64_t Generation() const { return m_generation; }

    // Changes the file (EditChannelList: read again, changed, written whole) and reads it again. Returns false,
    // changing nothing, with message set, when there is no path, the file is damaged or cannot be read or written.
    bool Edit(const ChannelKey* remove, const ChannelRule* set, QString& message);

signals:
    // The list held changed: names, groups and filters by them must be looked at again.
    void Changed();

private:
    IFileSystem& m_files;
    std::string m_path;
    bool m_mustExist = false;
    CChannelList m_list;
    std::uint64_t m_generation = 0;
};
