// A user whose regional settings write decimal commas still sees decimal points everywhere in the window.

#include <clocale>
#include <cstdio>

#include <QCheckBox>

#include "GuiFixture.h"
#include "app/main/Kolvane.h"
#include "res/DialogTemplates.h"

class LocaleTest : public QObject {
    Q_OBJECT
private slots:
    void DecimalCommaLocale_WindowShowsPoints()
    {
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
            QSKIP("the de_DE.UTF-8 locale is not available (scripts/test.sh builds it)");
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        QCOMPARE(QString(probe), QString("0,5"));

        CDialogHarness h;
        // The level edits are the window's own formatting: right whatever the locale.
        QCOMPARE(h.m_dlg.m_editLevelL->text(), QString("-180.0"));
        QCOMPARE(h.m_dlg.m_editLevelH->text(), QString(" 0.0"));
        QTest::mouseClick(h.m_dlg.m_chkLevelAll, Qt::LeftButton, {}, QPoint(6, h.m_dlg.m_chkLevelAll->height() / 2));
        h.m_dlg.m_editLevelL->setText("-80.5");
        h.m_dlg.m_editLevelH->setText("-0,5");
        QTest::mouseClick(h.m_dlg.GetDlgItem(IDC_BTN_UPDATE), Qt::LeftButton);
        QCOMPARE(h.m_dlg.m_editLevelL->text(), QString("-80.5"));
        QCOMPARE(h.m_dlg.m_editLevelH->text(), QString("-0.0"));

        // What the program's start-up does once Qt has taken the locale from the environment.
        CKolvaneApp::KeepNumbersInCLocale();
        QVERIFY(h.LoadStandard());
        QCOMPARE(h.Cell(0, 2), QString(" 145.000000"));
        QCOMPARE(h.Cell(0, 6), QString("  1.500"));
        QCOMPARE(h.m_dlg.m_editLevelL->text(), QString("-80.5"));
        // The rest of the user's settings stay.
        QCOMPARE(QString(std::setlocale(LC_CTYPE, nullptr)), QString("de_DE.UTF-8"));
        std::setlocale(LC_ALL, "C");
    }
};

QTEST_MAIN(LocaleTest)
#include "LocaleTest.moc"
