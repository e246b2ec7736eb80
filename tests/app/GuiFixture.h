#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "app/common/IFileChooser.h"
#include "app/common/IMessageBox.h"
#include "app/common/WindowLanguage.h"
#include "app/main/KolvaneDlg.h"
#include "audio/ISoundPlayer.h"
#include "qtsound/ISoundFailure.h"
#include "tests/load/LoadFixtures.h"
#include "tests/support/RecordingPlayer.h"
#include "tools/FrameEncoder.h"
#include "tools/RecordingWriter.h"

Q_DECLARE_METATYPE(Language)

// Message boxes that record what they were asked and answer Yes or No as told.
class CFakeMessageBox : public IMessageBox {
public:
    void ShowMessage(const std::string& text) override { m_shown.push_back(text); }
    bool AskYesNo(const std::string& text) override
    {
        m_asked.push_back(text);
        return m_answerYes;
    }

    std::vector<std::string> m_shown;
    std::vector<std::string> m_asked;
    bool m_answerYes = true;
};

// A file dialog that "chooses" m_path, m_savePath, m_folderPath, m_archivePath or m_channelListPath (nullopt: the user
// cancels) and records the folders it was to start in.
class CFakeFileChooser : public IFileChooser {
public:
    std::optional<std::string> GetOpenPath(const std::string& folder) override
    {
        ++m_calls;
        m_folders.push_back(folder);
        return m_path;
    }

    std::optional<std::string> GetSavePath(const std::string& folder, const std::string& name,
                                           const std::string& filter) override
    {
        m_saveAsked.push_back(folder + "|" + name + "|" + filter);
        return m_savePath;
    }

    std::optional<std::string> GetFolderPath(const std::string& folder, const std::string& title) override
    {
        m_folderAsked.push_back(folder + "|" + title);
        return m_folderPath;
    }

    std::optional<std::string> GetArchivePath(const std::string& folder) override
    {
        m_archiveAsked.push_back(folder);
        return m_archivePath;
    }

    std::optional<std::string> GetChannelListPath(const std::string& folder, const std::string& name) override
    {
        m_channelListAsked.push_back(folder + "|" + name);
        return m_channelListPath;
    }

    std::optional<std::string> m_path;
    std::optional<std::string> m_channelListPath;
    std::vector<std::string> m_channelListAsked;
    std::optional<std::string> m_archivePath;
    std::vector<std::string> m_archiveAsked;
    std::optional<std::string> m_savePath;
    std::vector<std::string> m_saveAsked;
    std::optional<std::string> m_folderPath;
    std::vector<std::string> m_folderAsked;
    int m_calls = 0;
    std::vector<std::string> m_folders;
};

// A sound player that only records; each clip starts at position 0, and its position is whatever the test sets. A
// refused clip is refused for m_failure, as the program's player gives its reason.
class CFakeSoundPlayer : public CRecordingPlayer, public ISoundFailure {
public:
    QString PlayFailure() const override { return m_refuse ? m_failure : QString(); }
    QString m_failure;

    CFakeSoundPlayer() { m_position = 0.0; }
    bool Play(const std::string& path) override
    {
        m_position = 0.0;
        return CRecordingPlayer::Play(path);
    }
    bool StartNext() override
    {
        m_position = 0.0;
        return CRecordingPlayer::StartNext();
    }
};

// One transmission of a fixture recording.
struct FixtureTransmission {
    uint8_t m_mode;
    uint32_t m_freqHz;
    uint8_t m_level; // shown negated
    std::array<uint8_t, kTermInfoSize> m_info;
    int64_t m_lengthSamples; // 19200 a second
};

// The standard recording of the window tests. The short one is pruned by the load, so five rows remain, each with
// its own length so that a clip's timer tells which row was played:
//   row 0: ANALOG  145.000000 -056 "NFM CTCSS:88.5"  1.500 s
//   row 1: P25     440.125000 -080 "NAC:0x293 "       2.000 s
//   row 2: D-STAR  145.300000 -060 "CQCQCQ" + blanks  2.500 s
//   row 3: DMR     438.500000 -081 "CC:01 "           3.000 s
//   row 4: YAESU   145.312500 -059 "MODE:DN "         1.250 s
inline std::vector<FixtureTransmission> StandardTransmissions()
{
    return {
        {kModeAnalog, 145000000, 56, AnalogInfo(1, "88.5"), 28800}, {kModeP25, 440125000, 80, P25Info(0x293), 38400},
        {kModeAnalog, 27125000, 40, AnalogInfo(2), 9600}, // half a second: pruned
        {kModeDStar, 145300000, 60, DStarInfo("CQCQCQ"), 48000},    {kModeDmr, 438500000, 81, DmrInfo(1), 57600},
        {kModeYaesu, 145312500, 59, YaesuInfo(false), 24000},
    };
}
inline constexpr int kStandardRows = 5;

// Writes a recording with the given transmissions to path. Returns false when it could not.
inline bool WriteFixture(const std::string& path, const std::vector<FixtureTransmission>& transmissions)
{
    return WriteRecording(path, [&](CRecordingWriter& writer) {
        int second = 0;
        for (const FixtureTransmission& t : transmissions) {
            writer.Audio(2000);
            StartRecord start = Start(t.m_mode, second);
            start.freqHz = t.m_freqHz;
            second += 5;
            writer.Transmission(start, Term(t.m_level, t.m_info), t.m_lengthSamples, AudioKind::Tone(440.0));
        }
        writer.Audio(2000);
    });
}

// The bytes of the file at path, "<unreadable>" when it cannot be read.
inline QByteArray ReadFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// Writes bytes as the whole file at path. Returns false when it could not.
inline bool WriteFile(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The window tests keep their settings in a folder of their own, never the user's: QSettings is pointed at it as
// the application starts, before any window reads a setting.
inline void UsePrivateSettings()
{
    static QTemporaryDir folder;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, folder.path());
    }
}
Q_COREAPP_STARTUP_FUNCTION(UsePrivateSettings)

// Empties the tests' settings file: a window starts as on a first run.
inline void ClearSettings()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}

// Made first in a harness: its window starts from empty settings, whatever an earlier test's window kept.
struct CFreshSettings {
    CFreshSettings() { ClearSettings(); }
};

// The window's texts and the core's messages in language while it lives, loaded as the program's start loads them;
// English again after.
class CLanguageScope {
public:
    explicit CLanguageScope(Language language)
    {
        if (!LoadWindowLanguage(language))
            qFatal("the translation for %s is not built into the program", LanguageCode(language));
    }
    ~CLanguageScope() { LoadWindowLanguage(Language::English); }
    CLanguageScope(const CLanguageScope&) = delete;
    CLanguageScope& operator=(const CLanguageScope&) = delete;
};

// The main window with every seam replaced, in a temporary folder that receives the recordings and the clip; its
// texts in language (English unless a test asks for the receiver program's Japanese).
class CDialogHarness {
public:
    explicit CDialogHarness(Language language = Language::English)
        : m_language(language), m_dlg(m_player, &m_box, &m_chooser)
    {
        m_dlg.m_exeDir = Dir() + "/";
    }

    std::string Dir() const { return m_dir.path().toStdString(); }
    std::string PathOf(const std::string& name) const { return Dir() + "/" + name; }

    // Writes the standard recording as name and opens it through the Open File button. Returns false when the
    // recording could not be written.
    bool LoadStandard(const std::string& name = "standard.wav")
    {
        if (!WriteFixture(PathOf(name), StandardTransmissions()))
            return false;
        Open(PathOf(name));
        return true;
    }

    // Chooses path in the file dialog by clicking Open File.
    void Open(const std::string& path)
    {
        m_chooser.m_path = path;
        QTest::mouseClick(m_dlg.m_btnOpen, Qt::LeftButton);
    }

    int Rows() const { return m_dlg.m_listLog->model()->rowCount(); }
    QString Cell(int row, int column) const { return m_dlg.m_listLog->model()->index(row, column).data().toString(); }
    QString Status() const { return m_dlg.m_editCount->text(); }

    // Selects exactly the given rows; the first becomes the current one.
    void Select(const std::vector<int>& rows)
    {
        QItemSelectionModel* selection = m_dlg.m_listLog->selectionModel();
        selection->clearSelection();
        bool first = true;
        for (int row : rows) {
            const QModelIndex index = m_dlg.m_listLog->model()->index(row, 0);
            if (first)
                selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            first = false;
        }
    }
    std::vector<int> SelectedRows() const
    {
        std::vector<int> rows;
        for (int r = 0; r < Rows(); ++r) {
            if (m_dlg.m_listLog->selectionModel()->isRowSelected(r, QModelIndex()))
                rows.push_back(r);
        }
        return rows;
    }

    CLanguageScope m_language;
    CFreshSettings m_freshSettings;
    QTemporaryDir m_dir;
    CFakeMessageBox m_box;
    CFakeFileChooser m_chooser;
    CFakeSoundPlayer m_player;
    CKolvaneDlg m_dlg;
};
