// The window in English and in Japanese: the language chosen at start, and the key texts of each window in both
// languages, the receiver program's historical Japanese texts exactly.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QTreeView>

#include "GuiFixture.h"
#include "app/archive/ArchiveDlg.h"
#include "app/common/AboutDlg.h"
#include "app/common/QtMessageBox.h"
#include "lang/Version.h"

namespace {

// The texts a user reads first in each window, as they are to read in one language.
struct KeyTexts {
    QString title;
    QString continuous;
    // The one entry the system menu is expected to hold besides separators.
    QString systemMenu;
    QString aboutCaption;
    // The one About-dialog label expected to have text.
    QString aboutText;
    QString nothingSelected;
    QString noSoundDevice;
    QString cannotOpen; // PATH stands for the recording's path
    QString archiveTitle;
    QString archiveCount;
    QString archiveFirstColumn;
};

} // namespace

// Lets KeyTexts be used as a QTest data column.
Q_DECLARE_METATYPE(KeyTexts)

class WindowLanguageTest : public QObject {
    Q_OBJECT
private slots:
    // KOLVANE_LANG first, as for every program of the project; else Qt's first interface language.
    void Choose_KolvaneLangThenQtsLocale_data()
    {
        QTest::addColumn<QString>("kolvaneLang"); // "-": not set
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<Language>("expected");
        QTest::newRow("Japanese locale") << "-" << QStringList{"ja-JP", "ja"} << Language::Japanese;
        QTest::newRow("English locale") << "-" << QStringList{"en-US", "en"} << Language::English;
        QTest::newRow("German locale: English") << "-" << QStringList{"de-DE"} << Language::English;
        QTest::newRow("no locale: English") << "-" << QStringList{} << Language::English;
        // Only the first interface language decides: Japanese in second place still gives English.
        QTest::newRow("Japanese only second: English") << "-" << QStringList{"fr-FR", "ja-JP"} << Language::English;
        QTest::newRow("KOLVANE_LANG=ja over an English locale") << "ja" << QStringList{"en-GB"} << Language::Japanese;
        QTest::newRow("KOLVANE_LANG=en over a Japanese locale") << "en" << QStringList{"ja-JP"} << Language::English;
        // An unknown or empty value is ignored, and the locale list decides.
        QTest::newRow("unknown KOLVANE_LANG passed over") << "fr" << QStringList{"ja-JP"} << Language::Japanese;
        QTest::newRow("empty KOLVANE_LANG passed over") << "" << QStringList{"ja-JP"} << Language::Japanese;
    }
    void Choose_KolvaneLangThenQtsLocale()
    {
        QFETCH(QString, kolvaneLang);
        QFETCH(QStringList, uiLanguages);
        QFETCH(Language, expected);
        // Kept outside the lambda so that the pointer it returns stays valid while
        // ChooseWindowLanguage reads it.
        const QByteArray value = kolvaneLang.toUtf8();
        // Only KOLVANE_LANG may be read: the POSIX variables are Qt's locale's to read.
        const EnvironmentLookup lookup = [&](const char* name) -> const char* {
            if (std::string_view(name) == "KOLVANE_LANG")
                return kolvaneLang == "-" ? nullptr : value.constData();
            // Every other variable reads as a Japanese locale. If the choice read any of them, the
            // English-locale rows would come out Japanese.
            return "ja_JP.UTF-8";
        };
        QCOMPARE(ChooseWindowLanguage(lookup, uiLanguages), expected);
    }

    // Loading a language puts the core's messages into it too, and English takes everything back.
    void Load_SetsTheCoresLanguageToo()
    {
        {
            // While this object lives, Japanese is loaded. The checks after the block show that
            // English returns once it is gone.
            CLanguageScope japanese(Language::Japanese);
            QCOMPARE(CurrentLanguage(), Language::Japanese);
            // The core's PlayTexts context follows the window's language.
            QCOMPARE(QCoreApplication::translate("PlayTexts", "Select a row first"), QString("選択されていません"));
        }
        QCOMPARE(CurrentLanguage(), Language::English);
        QCOMPARE(QCoreApplication::translate("PlayTexts", "Select a row first"), QString("Select a row first"));
    }

    void KeyTexts_InEachLanguage_data()
    {
        const QString version = QString::fromUtf8(KolvaneVersion());
        QTest::addColumn<Language>("language");
        QTest::addColumn<KeyTexts>("texts");
        QTest::newRow("English") << Language::English
                                 << KeyTexts{"Kolvane VORKEN Ver." + version,
                                             "Continuous",
                                             "&About Kolvane...",
                                             "About Kolvane",
                                             "Kolvane, version " + version,
                                             "Select a row first",
                                             "Playback failed: no sound output device",
                                             "Can not open PATH: No such file or directory",
                                             "Kolvane Archive",
                                             "Choose an archive with Archive..., or name a new one.",
                                             "Recording"};
        // Only the title is the same in both rows. The Japanese noSoundDevice drops the failure
        // detail, as the marked message in the translations test allows.
        QTest::newRow("Japanese") << Language::Japanese
                                  << KeyTexts{"Kolvane VORKEN Ver." + version,
                                              "連続再生",
                                              "Kolvaneについて(&A)...",
                                              "Kolvane について",
                                              "Kolvane、バージョン " + version,
                                              "選択されていません",
                                              "再生に失敗しました。",
                                              "PATH:ファイルが開けません",
                                              "Kolvane アーカイブ",
                                              "「アーカイブ...」でアーカイブを選ぶか、新しい名前を付けてください。",
                                              "録音"};
    }
    void KeyTexts_InEachLanguage()
    {
        QFETCH(Language, language);
        QFETCH(KeyTexts, texts);
        // The harness builds the main window in the row's language.
        CDialogHarness h(language);
        CKolvaneDlg& dlg = h.m_dlg;
        QCOMPARE(dlg.windowTitle(), texts.title);
        QCOMPARE(dlg.m_chkContinuous->text(), texts.continuous);
        // The receiver program's English captions read the same in both.
        QCOMPARE(dlg.m_btnOpen->text(), QString("Open File"));
        QCOMPARE(dlg.m_btnPlay->text(), QString("Play"));
        QStringList menu;
        // Separators are skipped, so the menu must hold exactly one action.
        for (QAction* action : dlg.m_sysMenu->actions()) {
            if (!action->isSeparator())
                menu << action->text();
        }
        QCOMPARE(menu, QStringList{texts.systemMenu});

        CAboutDlg about(QIcon(), &dlg);
        QCOMPARE(about.windowTitle(), texts.aboutCaption);
        QStringList labels;
        // Labels without text are skipped, so only labels with text are compared.
        for (QLabel* label : about.findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                labels << label->text();
        }
        QCOMPARE(labels, QStringList{texts.aboutText});

        // Play with no row, then a clip the player refuses for want of a sound output, then a recording moved away
        // after loading: the core's message in the same language as the window's.
        QVERIFY(h.LoadStandard());
        // Messages shown while loading are cleared, so indexes 0 to 2 belong to the plays below.
        h.m_box.m_shown.clear();
        // No row is selected yet, which gives the "nothing selected" message.
        QTest::mouseClick(dlg.m_btnPlay, Qt::LeftButton);
        h.m_player.m_refuse = true;
        // The failure text is translated in CSoundPlayer's context, so it is in the row's
        // language. In English it appears after "Playback failed: ".
        h.m_player.m_failure = QCoreApplication::translate("CSoundPlayer", "no sound output device");
        h.Select({0});
        QTest::mouseClick(dlg.m_btnPlay, Qt::LeftButton);
        QTest::mouseClick(dlg.m_btnPlay, Qt::LeftButton); // Stop
        h.m_player.m_refuse = false;
        const std::string moved = h.PathOf("moved.wav");
        // m_wavPath keeps the old path, so opening it fails, and that path is the one the message
        // names.
        QVERIFY(QFile::rename(QString::fromStdString(h.m_dlg.m_wavPath), QString::fromStdString(moved)));
        h.Select({1});
        QTest::mouseClick(dlg.m_btnPlay, Qt::LeftButton);
        QCOMPARE(h.m_box.m_shown.size(), std::size_t{4});
        QCOMPARE(QString::fromStdString(h.m_box.m_shown[0]), texts.nothingSelected);
        QCOMPARE(QString::fromStdString(h.m_box.m_shown[1]), texts.noSoundDevice);
        QCOMPARE(QString::fromStdString(h.m_box.m_shown[2]),
                 QString(texts.cannotOpen).replace("PATH", QString::fromStdString(h.m_dlg.m_wavPath)));

        // No archive path is pre-chosen, so the dialog shows its prompt to choose or name one.
        h.m_chooser.m_archivePath.reset();
        // Ctrl+Shift+O on the list opens the archive dialog, kept in m_archiveDlg.
        QTest::keyClick(dlg.m_listLog, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        CArchiveDlg* archive = dlg.m_archiveDlg;
        QVERIFY(archive != nullptr);
        QCOMPARE(archive->windowTitle(), texts.archiveTitle);
        QCOMPARE(archive->m_editCount->text(), texts.archiveCount);
        QCOMPARE(archive->m_listView->model()->headerData(0, Qt::Horizontal).toString(), texts.archiveFirstColumn);
    }

    // Qt's own buttons speak Japanese too where Qt's translations are installed (Debian's qt6-translations-l10n).
    void QtsOwnButtons_InJapaneseWhereQtHasTheTranslation()
    {
        // The test is skipped where qtbase_ja.qm is absent, since Qt's buttons would stay English
        // there.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ja.qm"))
            QSKIP("Qt's Japanese translation (qt6-translations-l10n) is not installed");
        CLanguageScope japanese(Language::Japanese);
        QStringList buttons;
        // A zero-delay timer runs once the box's modal loop is running. It records the buttons and
        // clicks No, so AskYesNo returns false.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            box->button(QMessageBox::No)->click();
        });
        QWidget owner;
        CQtMessageBox boxes(&owner);
        QVERIFY(!boxes.AskYesNo("x.csv:Do you want to overwrite the file?"));
        // Sorting makes the comparison independent of the order in which buttons() lists them.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"いいえ(&N)", "はい(&Y)"}));
    }
};

// Creates the application, which the widgets need, and runs every slot.
QTEST_MAIN(WindowLanguageTest)
#include "WindowLanguageTest.moc"
