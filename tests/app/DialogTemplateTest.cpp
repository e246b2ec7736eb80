// The windows as the templates lay them out: dialog units to pixels, tab order, and the two small windows.

#include <QCheckBox>
#include <QDialog>
#include <QGlyphRun>
#include <QImage>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QTimer>

#include "GuiFixture.h"
#include "lang/Version.h"
#include "app/common/AboutDlg.h"
#include "app/archive/ArchiveDlg.h"
#include "app/common/DialogBuilder.h"
#include "app/common/QtMessageBox.h"
#include "app/common/WaitDlg.h"
#include "res/DialogTemplates.h"
#include "res/StringTable.h"

namespace {

// The pixels of c, drawn black on white in font, that come out darker than mid-grey.
QRect InkOf(const QFont& font, QChar c)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.height() * 2, metrics.height() * 2, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(metrics.height() / 2, metrics.height() / 2 + metrics.ascent(), QString(c));
    painter.end();
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

} // namespace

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

    void Font_DejaVuSansWithJapaneseFromIpaGothic()
    {
        const QFont font = CDialogBuilder::DialogFont(9);
        QCOMPARE(font.pointSize(), 9);
        QCOMPARE(QFontInfo(font).family(), QString("DejaVu Sans"));
        QVERIFY(font.families().contains("IPAGothic"));
        // Every Japanese text of the program gets a glyph for every character: none is drawn as a missing box.
        for (const char* text : {"Kolvane について", "Kolvane、バージョン 0.1", "Kolvaneについて(&A)...",
                                 "選択されていません", "再生に失敗しました。", "x.wav:ファイルが開けません"}) {
            QTextLayout layout(QString::fromUtf8(text), font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            int glyphs = 0;
            for (const QGlyphRun& run : layout.glyphRuns()) {
                for (quint32 glyph : run.glyphIndexes()) {
                    QVERIFY2(glyph != 0, text);
                    ++glyphs;
                }
            }
            QCOMPARE(glyphs, QString::fromUtf8(text).size());
        }
    }

    // At the main window's size "467.218750" must not read as "467,218750": the comma's ink reaches below the
    // period's and is at least twice as tall. IPA Gothic, the face before, fails the same measure.
    void Font_PeriodAndCommaAreUnmistakable()
    {
        const auto distinct = [](const QFont& font) {
            const QRect period = InkOf(font, '.');
            const QRect comma = InkOf(font, ',');
            return comma.bottom() > period.bottom() && comma.height() >= 2 * period.height();
        };
        QVERIFY(distinct(CDialogBuilder::DialogFont(kMainDialogTemplate.m_pointSize)));
        QFont ipa(QStringLiteral("IPAGothic"));
        ipa.setPointSize(kMainDialogTemplate.m_pointSize);
        if (QFontInfo(ipa).family() == "IPAGothic")
            QVERIFY(!distinct(ipa));
    }

    // Every caption fits its control with room to spare: no text is cut or touches a button's edges.
    void Captions_FitTheirControls()
    {
        CDialogHarness h;
        CWaitDlg wait;
        CAboutDlg about(QIcon(), nullptr);
        for (QWidget* window :
             {static_cast<QWidget*>(&h.m_dlg), static_cast<QWidget*>(&wait), static_cast<QWidget*>(&about)}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            const int room = CDialogBuilder::AverageCharWidth(window->font(), window) / 2;
            for (QPushButton* button : window->findChildren<QPushButton*>()) {
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = button->text();
                if (button->autoDefault() || button->isDefault())
                    option.features |= QStyleOptionButton::AutoDefaultButton;
                const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
                const int text = button->fontMetrics().horizontalAdvance(button->text());
                QVERIFY2(
                    text + 2 * room <= contents.width(),
                    qPrintable(
                        QString("%1: %2 + 2 x %3 > %4").arg(button->text()).arg(text).arg(room).arg(contents.width())));
            }
            for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
                QStyleOptionButton option;
                option.initFrom(box);
                option.text = box->text();
                const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
                const int text = box->fontMetrics().horizontalAdvance(box->text());
                QVERIFY2(text <= contents.width(),
                         qPrintable(QString("%1: %2 > %3").arg(box->text()).arg(text).arg(contents.width())));
            }
            for (QGroupBox* group : window->findChildren<QGroupBox*>())
                QVERIFY(group->fontMetrics().horizontalAdvance(group->title()) + 2 * room <= group->width());
            for (QLabel* label : window->findChildren<QLabel*>()) {
                if (!label->text().isEmpty())
                    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                             qPrintable(label->text()));
            }
            window->hide();
        }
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
        QCOMPARE(expected.size(), 31); // every control but the five group boxes and the two labels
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

    // Without stand-ins every window has Qt's own message boxes and file dialogs, owned by that window: those of the
    // archive and summary windows come up over them, not over the main window (which they would raise above them).
    void OwnDialogs_BelongToTheWindowThatAsks()
    {
        ClearSettings();
        CFakeSoundPlayer player;
        CKolvaneDlg main(player, nullptr, nullptr);
        QWidget* owner = nullptr;
        // Cancels the next modal dialog as a user would, keeping whose it was.
        const auto cancelNext = [&owner] {
            owner = nullptr;
            QTimer::singleShot(0, [&owner] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (dialog == nullptr)
                    return;
                owner = dialog->parentWidget();
                dialog->reject();
            });
        };
        cancelNext();
        QTest::keyClick(main.m_listLog, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(main.m_archiveDlg != nullptr);
        QCOMPARE(owner, static_cast<QWidget*>(main.m_archiveDlg));

        QTest::keyClick(main.m_listLog, Qt::Key_I, Qt::ControlModifier);
        QVERIFY(main.m_summaryDlg != nullptr);
        cancelNext();
        main.m_summaryDlg->SaveAsCsv();
        QCOMPARE(owner, static_cast<QWidget*>(main.m_summaryDlg));
    }

    // A message box is wide enough for its title bar to show the caption whole, however short its text; so are the
    // About box and the progress window.
    void Captions_TitleBarsShowTheirCaptionsWhole()
    {
        QWidget owner;
        owner.setWindowTitle(CDialogBuilder::TemplateText(kMainDialogTemplate.m_caption));
        CQtMessageBox boxes(&owner);
        int width = 0;
        int needed = 0;
        QString caption;
        QString text;
        QString family;
        const auto inspectAndAnswer = [&](QMessageBox::StandardButton answer) {
            QTimer::singleShot(0, [&, answer] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr)
                    return;
                width = box->width();
                needed = CQtMessageBox::TitleWidth(box->windowTitle(), box->font());
                caption = box->windowTitle();
                text = box->text();
                family = QFontInfo(box->font()).family();
                box->button(answer)->click();
            });
        };
        inspectAndAnswer(QMessageBox::Ok);
        boxes.ShowMessage("no data");
        QCOMPARE(caption, QString("Kolvane VORKEN Ver.0.1"));
        QCOMPARE(text, QString("no data"));
        QVERIFY2(width >= needed, qPrintable(QString("%1 < %2").arg(width).arg(needed)));
        QCOMPARE(family, QString("DejaVu Sans"));

        inspectAndAnswer(QMessageBox::Yes);
        QVERIFY(boxes.AskYesNo("x.csv:Do you want to overwrite the file?"));
        QVERIFY2(width >= needed, qPrintable(QString("%1 < %2").arg(width).arg(needed)));
        inspectAndAnswer(QMessageBox::No);
        QVERIFY(!boxes.AskYesNo("x.csv:Do you want to overwrite the file?"));

        CWaitDlg wait;
        CAboutDlg about(QIcon(), nullptr);
        for (QWidget* window : {static_cast<QWidget*>(&wait), static_cast<QWidget*>(&about)})
            QVERIFY2(window->width() >= CQtMessageBox::TitleWidth(window->windowTitle(), window->font()),
                     qPrintable(window->windowTitle()));
    }

    // In the receiver program's Japanese; its box said "バージョン 1.0" while the title said 0.1: it names the build's
    // version now, as the title does.
    void AboutBox_ShowsIconVersionAndOk()
    {
        CLanguageScope japanese(Language::Japanese);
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
        QCOMPARE(texts, QStringList{QString("Kolvane、バージョン ") + KolvaneVersion()});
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
        QCOMPARE(QString::fromUtf8(LoadResString(IDS_ABOUTBOX)), QString("&About Kolvane..."));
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
