// The windows as the templates lay them out: dialog units to pixels, tab order, and the two small windows.

#include <QCheckBox>
#include <QDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

#include "GuiFixture.h"
#include "app/AboutDlg.h"
#include "app/DialogBuilder.h"
#include "app/WaitDlg.h"
#include "res/DialogTemplates.h"
#include "res/StringTable.h"

class DialogTemplateTest : public QObject {
    Q_OBJECT
private slots:
    void Units_FollowTheFontMetrics_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("9 pt") << 9;
        QTest::newRow("18 pt") << 18;
    }
    void Units_FollowTheFontMetrics()
    {
        QFETCH(int, pointSize);
        QWidget window;
        const DialogTemplate scaled = {999, "t", 100, 80, pointSize, "MS UI Gothic", {}};
        CDialogBuilder builder(scaled, &window);
        const QFontMetrics metrics(window.font(), &window);
        const double average = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0;
        QVERIFY(std::abs(builder.BaseUnitX() - average) <= 0.5);
        QCOMPARE(builder.BaseUnitY(), metrics.height());
        // Four horizontal units make one average character, eight vertical ones the character height.
        QCOMPARE(builder.MapDialogRect(0, 0, 4, 8).size(), QSize(builder.BaseUnitX(), builder.BaseUnitY()));
        // Corners are converted, so neighbouring controls neither overlap nor leave gaps.
        const QRect left = builder.MapDialogRect(7, 37, 13, 5);
        const QRect right = builder.MapDialogRect(20, 42, 9, 3);
        QCOMPARE(right.left(), left.right() + 1);
        QCOMPARE(right.top(), left.bottom() + 1);
        QCOMPARE(window.size(), builder.MapDialogRect(0, 0, 100, 80).size());
    }

    void Font_FallsBackToAJapaneseFace()
    {
        const QFont font = CDialogBuilder::DialogFont(9, "MS UI Gothic");
        QCOMPARE(font.pointSize(), 9);
        QVERIFY(font.families().contains("IPAGothic"));
        // The captions of the About box need a face with Japanese glyphs.
        const QFontMetrics metrics(font);
        QVERIFY(metrics.inFontUcs4(U'バ'));
    }

    void MainWindow_ControlsSitWhereTheTemplatePutsThem()
    {
        CDialogHarness h;
        QWidget window;
        CDialogBuilder units(kMainDialogTemplate, &window);
        QCOMPARE(h.m_dlg.size(), units.ClientSize());
        for (const DialogControl& control : kMainDialogTemplate.m_controls) {
            if (control.m_id == IDC_STATIC)
                continue;
            QWidget* widget = h.m_dlg.GetDlgItem(control.m_id);
            QVERIFY2(widget != nullptr, qPrintable(QString::number(control.m_id)));
            QCOMPARE(widget->geometry(), units.MapDialogRect(control.m_x, control.m_y, control.m_w, control.m_h));
        }
        QCOMPARE(h.m_dlg.m_btnQuit->text(), QString("QUIT"));
        QCOMPARE(h.m_dlg.m_chkMode[4]->text(), QString("DCR/NXDN"));
        QVERIFY(!h.m_dlg.m_btnQuit->isDefault());
        QVERIFY(!h.m_dlg.m_btnOpen->autoDefault());
    }

    void MainWindow_TabOrderIsTemplateOrder()
    {
        CDialogHarness h;
        QList<QWidget*> expected;
        for (const DialogControl& control : kMainDialogTemplate.m_controls) {
            if ((control.m_style & StyleTabStop) != 0)
                expected << h.m_dlg.GetDlgItem(control.m_id);
        }
        QCOMPARE(expected.size(), 26); // every control but the four group boxes
        QList<QWidget*> chain;
        QWidget* w = expected.first();
        do {
            if (w->focusPolicy() & Qt::TabFocus)
                chain << w;
            w = w->nextInFocusChain();
        } while (w != expected.first() && chain.size() < 100);
        // The focus chain may hold the list's inner widgets; the template's stops come in its order.
        QList<QWidget*> stops;
        for (QWidget* c : chain) {
            if (expected.contains(c))
                stops << c;
        }
        QCOMPARE(stops, expected);
    }

    void MainWindow_GroupBoxesDoNotCoverTheirControls()
    {
        CDialogHarness h;
        for (int id :
             {IDC_CHK_ANALOG, IDC_CHK_TETRA, IDC_BTN_ALLON, IDC_EDIT_LEVELL, IDC_CHK_LEVELALL, IDC_EDIT_INFO}) {
            QWidget* control = h.m_dlg.GetDlgItem(id);
            const QPoint centre = control->geometry().center();
            QCOMPARE(h.m_dlg.childAt(centre), control);
        }
    }

    void WaitWindow_CancelEscapeAndCloseBoxOnlyAskForACancel()
    {
        CWaitDlg wait;
        QCOMPARE(wait.windowTitle(), QString("Now processing."));
        QVERIFY(!wait.isVisible());
        QCOMPARE(wait.m_progress->minimum(), 0);
        QCOMPARE(wait.m_progress->maximum(), 100);
        QWidget window;
        const CDialogBuilder units(kWaitDialogTemplate, &window);
        QCOMPARE(wait.size(), units.ClientSize());
        QCOMPARE(wait.m_progress->geometry(), units.MapDialogRect(7, 18, 151, 18));
        QCOMPARE(wait.m_btnCancel->text(), QString("Cancel"));
        QCOMPARE(wait.m_btnCancel->geometry(), units.MapDialogRect(108, 41, 50, 14));
        // Neither Space nor Enter reaches it: a stray key during a load does not stop the load.
        QCOMPARE(wait.m_btnCancel->focusPolicy(), Qt::NoFocus);
        QVERIFY(!wait.m_btnCancel->autoDefault());
        wait.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wait));
        wait.SetPos(42);
        QCOMPARE(wait.GetPos(), 42);

        QSignalSpy cancels(&wait, &CWaitDlg::cancelRequested);
        QTest::mouseClick(wait.m_btnCancel, Qt::LeftButton);
        QCOMPARE(cancels.count(), 1);
        QTest::keyClick(&wait, Qt::Key_Escape);
        QCOMPARE(cancels.count(), 2);
        QVERIFY(!wait.close());
        QCOMPARE(cancels.count(), 3);
        QTest::keyClick(&wait, Qt::Key_Return);
        QTest::keyClick(&wait, Qt::Key_Space);
        QCOMPARE(cancels.count(), 3);
        // The window goes only when the load hides it.
        QVERIFY(wait.isVisible());
        wait.hide();
        QVERIFY(!wait.isVisible());
    }

    void AboutBox_ShowsIconVersionAndOk()
    {
        CAboutDlg about(QIcon(":/kolvane/icons/kolvane_32.png"), nullptr);
        QCOMPARE(about.windowTitle(), QString("Kolvane について"));
        QStringList texts;
        bool hasIcon = false;
        for (QLabel* label : about.findChildren<QLabel*>()) {
            if (!label->pixmap().isNull())
                hasIcon = true;
            else
                texts << label->text();
        }
        QVERIFY(hasIcon);
        QCOMPARE(texts, QStringList{"Kolvane、バージョン 1.0"});
        auto* ok = about.findChild<QPushButton*>();
        QCOMPARE(ok->text(), QString("OK"));
        QVERIFY(ok->isDefault());
        about.show();
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void Resources_StringsTemplatesAndIcon()
    {
        QCOMPARE(QString::fromUtf8(LoadResString(IDS_ABOUTBOX)), QString("Kolvaneについて(&A)..."));
        QCOMPARE(QString::fromUtf8(LoadResString(12345)), QString());
        QCOMPARE(FindDialogTemplate(IDD_KOLVANE_DIALOG), &kMainDialogTemplate);
        QCOMPARE(FindDialogTemplate(IDD_ABOUTBOX), &kAboutDialogTemplate);
        QCOMPARE(FindDialogTemplate(IDD_WAIT_DIALOG), &kWaitDialogTemplate);
        QVERIFY(FindDialogTemplate(101) == nullptr);
        // The window's icon comes in every size a desktop asks for, without an SVG renderer.
        CDialogHarness h;
        const QList<QSize> sizes = h.m_dlg.m_hIcon.availableSizes();
        for (int s : {16, 32, 48, 256})
            QVERIFY2(sizes.contains(QSize(s, s)), qPrintable(QString::number(s)));
    }
};

QTEST_MAIN(DialogTemplateTest)
#include "DialogTemplateTest.moc"
