// The archive window: searches with the filters and a time range, the count after the first rows, playing a row
// from its own recording, missing recordings, Add folder with its cancel, Open recording, refreshes, and one clip at
// a time across the windows.

#include "ArchiveWindowFixture.h"

class ArchiveWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_recordings = std::make_unique<Recordings>(3);
        QCOMPARE(m_recordings->m_paths.size(), std::size_t{3});
        QVERIFY(Index(m_recordings->Db(), {m_recordings->Folder()}));
    }
    void cleanupTestCase() { m_recordings.reset(); }

    // Ctrl+Shift+O asks for an archive and opens the window on it; every item shows, and the count follows.
    void OpenArchive_ShowsEveryItemAndTheCount()
    {
        CDialogHarness h;
        CArchiveDlg* dlg = OpenArchiveWindow(h, m_recordings->Db());
        QVERIFY(dlg != nullptr);
        QVERIFY(dlg->isVisible());
        QCOMPARE(h.m_chooser.m_archiveAsked.size(), std::size_t{1});
        const std::vector<std::string> expected = Expected(m_recordings->m_paths, CArchiveFilter());
        QVERIFY(!expected.empty());
        QTRY_VERIFY(dlg->m_count >= 0);
        QCOMPARE(dlg->m_editCount->text().toStdString(), CLogFilter::CountText(expected.size(), expected.size()));
        QCOMPARE(Shown(*dlg), expected);
        QCOMPARE(dlg->m_model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Recording"));
        QCOMPARE(dlg->m_model->headerData(8, Qt::Horizontal).toString(),
                 QString::fromLatin1(kColumnTitles[kLogFieldCount - 1]));

        // Opened again, the same window comes back without asking.
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(h.m_dlg.m_archiveDlg, dlg);
        QCOMPARE(h.m_chooser.m_archiveAsked.size(), std::size_t{1});
    }

    // Each filter control narrows the search exactly as the list's filters and the time range narrow the items.
    void Filters_NarrowTheSearch_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::newRow("ALL OFF, then P25 and DMR") << "modes"
                                                   << "P25 DMR";
        QTest::newRow("TETRA alone") << "modes"
                                     << "TETRA";
        QTest::newRow("frequency text") << "freq"
                                        << "4";
        QTest::newRow("information text") << "info"
                                          << "NAC";
        QTest::newRow("level range") << "level"
                                     << "-90:-50";
        QTest::newRow("from") << "from"
                              << "first+1";
        QTest::newRow("to") << "to"
                            << "first+1";
        QTest::newRow("one month") << "month"
                                   << "";
    }
    void Filters_NarrowTheSearch()
    {
        QFETCH(QString, control);
        QFETCH(QString, value);
        CDialogHarness h;
        CArchiveDlg* dlg = OpenArchiveWindow(h, m_recordings->Db());
        const std::vector<std::string> all = Expected(m_recordings->m_paths, CArchiveFilter());
        CArchiveFilter filter;
        if (control == "modes") {
            QTest::mouseClick(dlg->m_btnAllOff, Qt::LeftButton);
            QCOMPARE(dlg->m_model->rowCount(), 0);
            static const char* const kNames[] = {"ANALOG", "P25",   "D-STAR", "EJ-47", "DCR/NXDN",
                                                 "dPMR",   "YAESU", "DMR",    "TETRA"};
            for (int k = 0; k < 9; ++k) {
                filter.m_filter.m_modeFlag[k] = 0;
                if (value.split(' ').contains(QString::fromLatin1(kNames[k]))) {
                    ClickBox(dlg->m_chkMode[static_cast<std::size_t>(k)]);
                    filter.m_filter.m_modeFlag[k] = 1;
                }
            }
        } else if (control == "freq" || control == "info") {
            QCheckBox* all = control == "freq" ? dlg->m_chkFreqAll : dlg->m_chkInfoAll;
            QLineEdit* edit = control == "freq" ? dlg->m_editFreq : dlg->m_editInfo;
            ClickBox(all);
            QTest::keyClicks(edit, value);
            (control == "freq" ? filter.m_filter.m_freqFilter : filter.m_filter.m_infoFilter) = value.toStdString();
        } else if (control == "level") {
            const QStringList bounds = value.split(':');
            ClickBox(dlg->m_chkLevelAll);
            dlg->m_editLevelL->setText(bounds[0]);
            dlg->m_editLevelH->setText(bounds[1]);
            QTest::keyClick(dlg->m_editLevelH, Qt::Key_Return);
            QCOMPARE(dlg->m_editLevelL->text(), QStringLiteral("-90.0"));
            filter.m_filter.m_levelAll = false;
            filter.m_filter.m_levelL = bounds[0].toDouble();
            filter.m_filter.m_levelH = bounds[1].toDouble();
        } else {
            // A time between the items: the Start of the second item in order, or the month of the first.
            const std::string second = all[1].substr(all[1].find('|', all[1].find('|') + 1) + 1, 19);
            const std::string first = all[0].substr(all[0].find('|', all[0].find('|') + 1) + 1, 19);
            if (control == "month") {
                filter.m_from = filter.m_to = first.substr(0, 7);
                QTest::keyClicks(dlg->m_editFrom, QString::fromStdString(filter.m_from));
                QTest::keyClicks(dlg->m_editTo, QString::fromStdString(filter.m_to));
            } else {
                (control == "from" ? filter.m_from : filter.m_to) = second;
                QTest::keyClicks(control == "from" ? dlg->m_editFrom : dlg->m_editTo, QString::fromStdString(second));
            }
        }
        const std::vector<std::string> expected = Expected(m_recordings->m_paths, filter);
        QVERIFY(expected.size() < all.size());
        QCOMPARE(Shown(*dlg), expected);
        QTRY_COMPARE(dlg->m_count, static_cast<int64_t>(expected.size()));
        QCOMPARE(dlg->m_editCount->text().toStdString(), CLogFilter::CountText(expected.size(), all.size()));
        QVERIFY(h.m_box.m_shown.empty());
    }

    // A From that is no time ("2024/6": the month wants two digits) is said in the count line, in kolvane-cli's
    // words, and leaves the rows; a lower level bound above the upper one is a message, and the rows stay too.
    void BadFilters_AreSaidAndLeaveTheRows()
    {
        CDialogHarness h;
        CArchiveDlg* dlg = OpenArchiveWindow(h, m_recordings->Db());
        const std::vector<std::string> before = Shown(*dlg);
        QTest::keyClicks(dlg->m_editFrom, QStringLiteral("2024/6"));
        QCOMPARE(dlg->m_editCount->text(),
                 QStringLiteral("From wants a time as YYYY/MM/DD hh:mm:ss or the start of one, ended after a whole "
                                "field (2024, 2024/06, 2024/06/01 12), not \"2024/6\""));
        QCOMPARE(Shown(*dlg), before);
        dlg->m_editFrom->clear();
        ClickBox(dlg->m_chkLevelAll);
        dlg->m_editLevelL->setText(QStringLiteral("10"));
        dlg->m_editLevelH->setText(QStringLiteral("5"));
        QTest::mouseClick(dlg->m_btnUpdate, Qt::LeftButton);
        QCOMPARE(h.m_box.m_shown, std::vector<std::string>{"level L > level H"});
        QCOMPARE(Shown(*dlg), before);
    }

    // From and To take what kolvane-cli's --from and --to take (tests/cli/CliOptionsTest.cpp runs the same table);
    // a text that is no time is said in the count line, in kolvane-cli's words.
    void FromAndTo_TakeWhatTheCommandLineTakes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        for (const TimeTextCase& c : TimeTextCases())
            QTest::newRow(c.name) << QByteArray::fromStdString(c.text) << c.accepted;
    }
    void FromAndTo_TakeWhatTheCommandLineTakes()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        CDialogHarness h;
        CArchiveDlg* dlg = OpenArchiveWindow(h, m_recordings->Db());
        for (QLineEdit* edit : {dlg->m_editFrom, dlg->m_editTo}) {
            const char* name = edit == dlg->m_editFrom ? "From" : "To";
            edit->setText(QString::fromUtf8(text));
            CArchiveFilter filter;
            std::string error;
            QCOMPARE(dlg->ReadFilter(filter, error), accepted);
            if (accepted) {
                QCOMPARE(edit == dlg->m_editFrom ? filter.m_from : filter.m_to, text.toStdString());
                QVERIFY(!dlg->m_editCount->text().contains(QStringLiteral("wants a time")));
            } else {
                QCOMPARE(dlg->m_editCount->text().toStdString(), CArchiveFilter::TimeError(name, text.toStdString()));
            }
            edit->clear();
        }
        QVERIFY(h.m_box.m_shown.empty());
    }

    // Play, Enter and a double-click cut the row's clip from its own recording, the same file kolvane-cli --clip
    // cuts from that row, and play it; Enter moves on to the next row.
    void Play_CutsTheSameClipAsTheCommandLine()
    {
        CDialogHarness h;
        CArchiveDlg* dlg = OpenArchiveWindow(h, m_recordings->Db());
        // A row of a later recording, far into it.
        int row = dlg->m_model->rowCount() - 1;
        while (row > 0 && dlg->m_model->Row(row).m_recording != CArchiveIndexer::AbsolutePath(m_recordings->m_paths[1]))
            --row;
        const ArchiveRow entry = dlg->m_model->Row(row);
        SelectRow(*dlg, row);
        QTest::mouseClick(dlg->m_btnPlay, Qt::LeftButton);
        QVERIFY2(h.m_box.m_shown.empty(), h.m_box.m_shown.empty() ? "" : h.m_box.m_shown.front().c_str());
        const std::string clip = h.Dir() + "/out.wav";
        QCOMPARE(h.m_player.m_played, std::vector<std::string>{clip});
        QVERIFY(dlg->m_playing);
        QCOMPARE(dlg->m_btnPlay->text(), QStringLiteral("Stop"));
        QVERIFY(dlg->m_playTimer.isActive());

        const std::string cliClip = h.Dir() + "/cli.wav";
        QProcess cli;
        cli.start(QStringLiteral(KOLVANE_CLI_PROGRAM),
                  {QStringLiteral("--clip"), QString::number(entry.m_row), QString::fromStdString(cliClip),
                   QString::fromStdString(entry.m_recording)});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        QVERIFY(FileBytes(clip).size() > 44);
        QVERIFY(FileBytes(clip) == FileBytes(cliClip));

        // The button again stops it; Enter plays the selected row and selects the next.
        QTest::mouseClick(dlg->m_btnPlay, Qt::LeftButton);
        QVERIFY(!dlg->m_playing);
        QCOMPARE(h.m_player.m_stops, 1);
        SelectRow(*dlg, 0);
        QTest::keyClick(dlg->m_listView, Qt::Key_Return);
        QCOMPARE(h.m_player.m_played.size(), std::size_t{2});
        QVERIFY(dlg->m_listView->selectionModel()->isRowSelected(1, QModelIndex()));
        QVERIFY(!dlg->m_listView->selectionModel()->isRowSelected(0, QModelIndex()));
        const QRect cell = dlg->m_listView->visualRect(dlg->m_model->index(2, 1));
        // As a mouse sends it: a click, then the second press as a double-click, then its release.
        QTest::mouseClick(dlg->m_listView->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(dlg->m_listView->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(dlg->m_listView->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(h.m_player.m_played.size(), std::size_t{3});
        QVERIFY(h.m_box.m_shown.empty());
    }

    // A recording the last index run did not find is marked in its rows, which say they cannot be played; one that
    // went away since is found out when its clip is cut.
    void MissingRecording_IsReportedNotPlayed()
    {
        Recordings recordings(2);
        QCOMPARE(recordings.m_paths.size(), std::size_t{2});
        QVERIFY(Index(recordings.Db(), {recordings.Folder()}));
        const std::string gone = CArchiveIndexer::AbsolutePath(recordings.m_paths[0]);
        std::filesystem::rename(gone, recordings.m_dir.path().toStdString() + "/elsewhere.bin");
        // The second run marks it missing; its items stay.
        QVERIFY(Index(recordings.Db(), {recordings.Folder()}));

        CDialogHarness h;
        CArchiveDlg* dlg = OpenArchiveWindow(h, recordings.Db());
        int missingRow = -1;
        for (int r = 0; r < dlg->m_model->rowCount() && missingRow < 0; ++r) {
            if (dlg->m_model->Row(r).m_recording == gone)
                missingRow = r;
        }
        QVERIFY(missingRow >= 0);
        QVERIFY(dlg->m_model->Row(missingRow).m_missing);
        QCOMPARE(dlg->m_model->index(missingRow, 0).data().toString().toStdString(), gone + " (missing)");
        QVERIFY(dlg->m_model->index(missingRow, 0).data(Qt::ToolTipRole).toString().contains("cannot be played"));
        SelectRow(*dlg, missingRow);
        QTest::mouseClick(dlg->m_btnPlay, Qt::LeftButton);
        QCOMPARE(h.m_box.m_shown.size(), std::size_t{1});
        QVERIFY(h.m_box.m_shown[0].find(gone) == 0);
        QVERIFY(h.m_box.m_shown[0].find("cannot be played") != std::string::npos);
        QVERIFY(h.m_player.m_played.empty());
        QVERIFY(!dlg->m_playing);

        // The other recording goes away without an index run knowing: the cut says so.
        const std::string other = CArchiveIndexer::AbsolutePath(recordings.m_paths[1]);
        std::filesystem::remove(other);
        int otherRow = 0;
        while (dlg->m_model->Row(otherRow).m_recording != other)
            ++otherRow;
        SelectRow(*dlg, otherRow);
        h.m_box.m_shown.clear();
        QTest::mouseClick(dlg->m_btnPlay, Qt::LeftButton);
        QCOMPARE(h.m_box.m_shown,
                 (std::vector<std::string>{"Can not open " + other + ": No such file or directory",
                                           "Playback failed: the clip could not be cut from the recording"}));
        // In the receiver program's Japanese, its own two messages.
        CLanguageScope japanese(Language::Japanese);
        h.m_box.m_shown.clear();
        QTest::mouseClick(dlg->m_btnPlay, Qt::LeftButton);
        QCOMPARE(h.m_box.m_shown, (std::vector<std::string>{other + ":ファイルが開けません", "再生に失敗しました。"}));
        QVERIFY(h.m_player.m_played.empty());
    }

    // A recording written again since the index run is refused as kolvane-cli refuses it, with its reason: Play
    // cuts nothing, and an export leaves its rows out and writes the other recording's clips.
    void ChangedRecording_IsRefusedAsTheCommandLineDoes()
    {
        Recordings recordings(2);
        QCOMPARE(recordings.m_paths.size(), std::size_t{2});
        QVERIFY(Index(recordings.Db(), {recordings.Folder()}));
        const std::string changed = CArchiveIndexer::AbsolutePath(recordings.m_paths[0]);
        std::ofstream(changed, std::ios::app) << "more";
        const std::string reason = changed + ": changed since it was indexed (run --index again)";

        CDialogHarness h;
        CArchiveDlg* dlg = OpenArchiveWindow(h, recordings.Db());
        QVERIFY(dlg->m_model->CountAll());
        int changedRow = -1;
        int changedRows = 0;
        for (int r = 0; r < dlg->m_model->rowCount(); ++r) {
            if (dlg->m_model->Row(r).m_recording != changed)
                continue;
            ++changedRows;
            if (changedRow < 0)
                changedRow = r;
        }
        QVERIFY(changedRow >= 0);
        SelectRow(*dlg, changedRow);
        QTest::mouseClick(dlg->m_btnPlay, Qt::LeftButton);
        QCOMPARE(h.m_box.m_shown, std::vector<std::string>{reason + "; its clips cannot be played"});
        QVERIFY(h.m_player.m_played.empty());
        QVERIFY(!dlg->m_playing);

        dlg->m_listView->selectionModel()->clearSelection();
        h.m_box.m_shown.clear();
        h.m_chooser.m_folderPath = h.Dir() + "/clips";
        QTest::mouseClick(dlg->m_btnExport, Qt::LeftButton);
        QCOMPARE(h.m_box.m_shown.size(), std::size_t{2});
        QCOMPARE(h.m_box.m_shown[0], std::to_string(changedRows) +
                                         " row(s) of recordings that can no longer be cut are left out:\n  " + reason);
        QVERIFY2(h.m_box.m_shown[1].find(std::to_string(dlg->m_model->rowCount() - changedRows) + " clip(s) written") ==
                     0,
                 h.m_box.m_shown[1].c_str());
    }

    // A new archive is only named until Add folder indexes into it; the run can be cancelled, keeps what it
    // committed, and the window searches while it runs.
    void AddFolder_IndexesWithCancelWhileTheWindowSearches()
    {
        CDialogHarness h;
        const std::string db = h.Dir() + "/new.db";
        CArchiveDlg* dlg = OpenArchiveWindow(h, db);
        QCOMPARE(dlg->ArchivePath(), db);
        QVERIFY(!std::filesystem::exists(db));
        QVERIFY(dlg->m_editCount->text().startsWith(QStringLiteral("New archive")));
        QCOMPARE(dlg->m_model->rowCount(), 0);

        // The run waits after its first recording until the window has searched and found it; each recording is
        // committed on its own, so that the run can be stopped after the first.
        dlg->m_indexJob->m_commitInterval = std::chrono::milliseconds(0);
        Gate searched;
        std::atomic<bool> firstCommitted{false};
        dlg->m_indexJob->m_onCommitted = [&](std::size_t committed) {
            if (committed != 1)
                return;
            firstCommitted = true;
            searched.Wait();
            dlg->m_indexJob->Cancel();
        };
        h.m_chooser.m_folderPath = m_recordings->Folder();
        QSignalSpy finished(dlg, &CArchiveDlg::IndexFinished);
        QTest::mouseClick(dlg->m_btnAddFolder, Qt::LeftButton);
        QVERIFY(dlg->m_indexProgress->isVisible());
        QVERIFY(!dlg->m_btnAddFolder->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(firstCommitted, 60000);
        // The archive exists now; the window opens it and searches while the run holds.
        QVERIFY(dlg->SetArchive(db) == false); // not while a run goes on
        h.m_box.m_shown.clear();
        std::string error;
        std::unique_ptr<CArchive> reader = CArchive::Open(db, CArchive::Access::Search, error);
        QVERIFY2(reader, error.c_str());
        int64_t items = 0;
        QVERIFY(reader->ItemCount(items, error));
        QVERIFY(items > 0);
        reader.reset();
        // Searched through the window's own connection, opened now that the file exists.
        ClickBox(dlg->m_chkFreqAll);
        searched.Open();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        QVERIFY(!dlg->m_indexProgress->isVisible());
        QVERIFY(dlg->m_btnAddFolder->isEnabled());
        QCOMPARE(h.m_box.m_shown.size(), std::size_t{1});
        QVERIFY(h.m_box.m_shown[0].find("Cancelled") != std::string::npos);
        QVERIFY(h.m_box.m_shown[0].find("1 added") != std::string::npos);
        ClickBox(dlg->m_chkFreqAll);
        QCOMPARE(static_cast<int64_t>(Shown(*dlg).size()), items);

        // Again, to the end: every recording of the folder.
        dlg->m_indexJob->m_onCommitted = {};
        QTest::mouseClick(dlg->m_btnAddFolder, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 60000);
        QVERIFY(h.m_box.m_shown.back().find("2 added, 0 changed, 1 unchanged") != std::string::npos);
        QCOMPARE(Shown(*dlg), Expected(m_recordings->m_paths, CArchiveFilter()));
        // The run's end read the rows; the poll has nothing more to read.
        QVERIFY(!dlg->PollArchive());
    }

    // The progress window's Cancel stops the run.
    void AddFolder_ProgressCancelStopsTheRun()
    {
        CDialogHarness h;
        const std::string db = h.Dir() + "/cancel.db";
        CArchiveDlg* dlg = OpenArchiveWindow(h, db);
        dlg->m_indexJob->m_commitInterval = std::chrono::milliseconds(0);
        std::atomic<bool> firstCommitted{false};
        Gate cancelled;
        dlg->m_indexJob->m_onCommitted = [&](std::size_t) {
            firstCommitted = true;
            // Held until the Cancel button has been clicked.
            cancelled.Wait();
        };
        h.m_chooser.m_folderPath = m_recordings->Folder();
        QSignalSpy finished(dlg, &CArchiveDlg::IndexFinished);
        QTest::mouseClick(dlg->m_btnAddFolder, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(firstCommitted, 60000);
        QPushButton* cancel = dlg->m_indexProgress->findChild<QPushButton*>();
        QVERIFY(cancel != nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        cancelled.Open();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        QVERIFY(h.m_box.m_shown.back().find("Cancelled") != std::string::npos);
        QVERIFY(Shown(*dlg).size() < Expected(m_recordings->m_paths, CArchiveFilter()).size());
    }

    // Open recording loads the row's recording into the main window and selects the row there.
    void OpenRecording_LoadsIntoTheMainWindow()
    {
        CDialogHarness h;
        CArchiveDlg* dlg = OpenArchiveWindow(h, m_recordings->Db());
        const int row = dlg->m_model->rowCount() / 2;
        const ArchiveRow entry = dlg->m_model->Row(row);
        SelectRow(*dlg, row);
        QTest::mouseClick(dlg->m_btnOpenRecording, Qt::LeftButton);
        QCOMPARE(h.m_dlg.m_wavPath, entry.m_recording);
        const std::vector<int> selected = h.SelectedRows();
        QCOMPARE(selected, std::vector<int>{static_cast<int>(entry.m_row - 1)});
        QCOMPARE(h.Cell(selected[0], 0).toStdString(), entry.m_item[LogStart]);
        QCOMPARE(h.Cell(selected[0], 2).toStdString(), entry.m_item[LogFrequency]);
        QVERIFY(h.m_box.m_shown.empty());
    }

    // One clip at a time: a clip started in either window stops the other's, whose Play button and timer follow.
    void OneClipAtATime_AcrossTheWindows()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        CArchiveDlg* dlg = OpenArchiveWindow(h, m_recordings->Db());
        h.Select({0});
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        QVERIFY(h.m_dlg.m_playing);
        QVERIFY(h.m_dlg.m_playTimer.isActive());

        SelectRow(*dlg, 0);
        QTest::mouseClick(dlg->m_btnPlay, Qt::LeftButton);
        QVERIFY(dlg->m_playing);
        QVERIFY(!h.m_dlg.m_playing);
        QCOMPARE(h.m_dlg.m_btnPlay->text(), QStringLiteral("Play"));
        QVERIFY(!h.m_dlg.m_playTimer.isActive());
        QCOMPARE(h.m_player.m_stops, 1);
        QCOMPARE(h.m_player.m_played.size(), std::size_t{2});

        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        QVERIFY(h.m_dlg.m_playing);
        QVERIFY(!dlg->m_playing);
        QCOMPARE(dlg->m_btnPlay->text(), QStringLiteral("Play"));
        QVERIFY(!dlg->m_playTimer.isActive());
        QCOMPARE(h.m_player.m_played.size(), std::size_t{3});

        // Stopping the main window's clip leaves nothing of the archive window's to stop.
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        QVERIFY(!h.m_dlg.m_playing);
        QVERIFY(!dlg->m_playing);
    }

    // A continuous run in the main window ends when the archive window starts a clip, and the end of that clip is
    // the archive window's: the main window plays nothing more.
    void ContinuousRun_EndsWhenTheArchiveWindowPlays()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        CArchiveDlg* dlg = OpenArchiveWindow(h, m_recordings->Db());
        h.m_dlg.m_chkContinuous->setChecked(true);
        h.Select({0});
        QTest::mouseClick(h.m_dlg.m_btnPlay, Qt::LeftButton);
        QCOMPARE(h.m_dlg.m_playingItem, 0);

        SelectRow(*dlg, 0);
        QTest::mouseClick(dlg->m_btnPlay, Qt::LeftButton);
        QVERIFY(dlg->m_playing);
        QVERIFY(!h.m_dlg.m_playing);
        QCOMPARE(h.m_dlg.m_playingItem, -1);
        QCOMPARE(h.m_player.m_played.size(), std::size_t{2});
        h.m_player.m_position = 0.5;
        QCOMPARE(dlg->m_playTimer.isActive(), true);

        h.m_player.Finish();
        QCOMPARE(h.m_player.m_played.size(), std::size_t{2});
        QCOMPARE(h.m_dlg.m_playingItem, -1);
    }

    // Copy rows and Export clips work on the archive's rows, each clip cut from its own recording.
    void CopyRowsAndExportClips()
    {
        CDialogHarness h;
        CArchiveDlg* dlg = OpenArchiveWindow(h, m_recordings->Db());
        QItemSelectionModel* selection = dlg->m_listView->selectionModel();
        selection->select(dlg->m_model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(dlg->m_model->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        dlg->m_listView->setFocus();
        QTest::keyClick(dlg->m_listView, Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QApplication::clipboard()->text().split('\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith(QStringLiteral("Recording\tStart\t")));
        const ArchiveRow third = dlg->m_model->Row(3);
        QCOMPARE(lines[2].split('\t').value(0).toStdString(), third.m_recording);
        QCOMPARE(lines[2].split('\t').value(1).toStdString(), third.m_item[LogStart]);

        const std::string folder = h.Dir() + "/clips";
        h.m_chooser.m_folderPath = folder;
        QTest::mouseClick(dlg->m_btnExport, Qt::LeftButton);
        QCOMPARE(h.m_box.m_shown.size(), std::size_t{1});
        QVERIFY(h.m_box.m_shown[0].find("2 clip(s) written") == 0);
        CClipExporter exporter(folder, false);
        for (const int row : {0, 3}) {
            const ArchiveRow entry = dlg->m_model->Row(row);
            const std::string path =
                exporter.ClipPath({entry.m_recording, static_cast<std::size_t>(entry.m_row), entry.m_item});
            QVERIFY2(std::filesystem::exists(path), path.c_str());
        }
    }

    // The archive itself named clips.csv in the folder chosen for the clips: never replaced by the list, never asked
    // about, and named at the end among what was not written; the clips are written.
    void ExportClips_NeverReplacesTheArchive()
    {
        CDialogHarness h;
        const std::string folder = h.Dir() + "/clips";
        std::filesystem::create_directories(folder);
        const std::string db = folder + "/clips.csv";
        QVERIFY(Index(db, {m_recordings->m_paths[0]}));
        CArchiveDlg* dlg = OpenArchiveWindow(h, db);
        QVERIFY(dlg != nullptr);
        const int rows = dlg->m_model->rowCount();
        QVERIFY(rows > 0);
        const std::string before = FileBytes(db);
        h.m_chooser.m_folderPath = folder;
        h.m_box.m_shown.clear();
        QTest::mouseClick(dlg->m_btnExport, Qt::LeftButton);
        QVERIFY(h.m_box.m_asked.empty());
        QCOMPARE(h.m_box.m_shown,
                 std::vector<std::string>{std::to_string(rows) + " clip(s) written to " + folder +
                                          "\nNot written:\n  " + db + ": is the archive; not overwritten"});
        QCOMPARE(FileBytes(db), before);
    }

    // A search never makes an archive; a file that is none is refused with a message and left alone.
    void ChoosingAnArchive_NeverMakesOrChangesOne()
    {
        CDialogHarness h;
        const std::string other = h.Dir() + "/notes.db";
        {
            std::ofstream out(other, std::ios::binary);
            out << "these are not the droids";
        }
        CArchiveDlg* dlg = OpenArchiveWindow(h, other);
        QCOMPARE(h.m_box.m_shown.size(), std::size_t{1});
        QVERIFY(h.m_box.m_shown[0].find(other) == 0);
        QCOMPARE(FileBytes(other), std::string("these are not the droids"));
        QVERIFY(dlg->ArchivePath().empty());
        h.m_chooser.m_archivePath = h.Dir() + "/later.db";
        QTest::mouseClick(dlg->m_btnArchive, Qt::LeftButton);
        QCOMPARE(dlg->ArchivePath(), h.Dir() + "/later.db");
        QTest::mouseClick(dlg->m_btnAllOff, Qt::LeftButton);
        QTest::mouseClick(dlg->m_btnAllOn, Qt::LeftButton);
        QVERIFY(!std::filesystem::exists(h.Dir() + "/later.db"));
    }

    // A recording moved away and back: the index run of another program (the archive's own indexer, as
    // kolvane-cli --index runs it) marks it present again, and the open window shows that within its poll, keeping
    // the selected rows; the row plays again. Closed and opened again, the window shows what changed meanwhile at
    // once.
    void AnotherProgramsIndexRun_ShowsInTheOpenWindowAndAfterReopening()
    {
        Recordings recordings(2);
        QCOMPARE(recordings.m_paths.size(), std::size_t{2});
        const std::string db = recordings.Db("a.kolvane");
        QVERIFY(Index(db, {recordings.Folder()}));
        const std::vector<std::string> all = Expected(recordings.m_paths, CArchiveFilter());
        const std::string moved = CArchiveIndexer::AbsolutePath(recordings.m_paths[0]);
        const std::string away = recordings.m_dir.path().toStdString() + "/away.wav";
        std::filesystem::rename(moved, away);
        QVERIFY(Index(db, {recordings.Folder()}));

        CDialogHarness h;
        CArchiveDlg* dlg = OpenArchiveWindow(h, db);
        QTRY_COMPARE(dlg->m_editCount->text().toStdString(), CLogFilter::CountText(all.size(), all.size()));
        const auto rowOf = [dlg](const std::string& recording, int64_t row) {
            for (int r = 0; r < dlg->m_model->rowCount(); ++r) {
                if (dlg->m_model->Row(r).m_recording == recording && dlg->m_model->Row(r).m_row == row)
                    return r;
            }
            return -1;
        };
        const int missingRow = rowOf(moved, 2);
        QVERIFY(missingRow >= 0);
        QVERIFY(dlg->m_model->Row(missingRow).m_missing);
        SelectRow(*dlg, missingRow);
        QVERIFY(!dlg->PollArchive()); // nothing changed

        std::filesystem::rename(away, moved);
        QVERIFY(Index(db, {recordings.Folder()}));
        // The window's own timer finds the change.
        QTRY_VERIFY(!dlg->m_model->Row(rowOf(moved, 2)).m_missing);
        QCOMPARE(dlg->m_model->index(rowOf(moved, 2), 0).data().toString().toStdString(), moved);
        QCOMPARE(dlg->SelectedRows(), std::vector<int>{rowOf(moved, 2)});
        QTRY_COMPARE(dlg->m_editCount->text().toStdString(), CLogFilter::CountText(all.size(), all.size()));
        h.m_box.m_shown.clear();
        QTest::mouseClick(dlg->m_btnPlay, Qt::LeftButton);
        QVERIFY(h.m_box.m_shown.empty());
        QCOMPARE(h.m_player.m_played.size(), std::size_t{1});
        QTest::mouseClick(dlg->m_btnPlay, Qt::LeftButton);

        // Closed, the recording goes away again and the other one with it; opened again, the rows say so at once.
        dlg->close();
        QVERIFY(!dlg->isVisible());
        std::filesystem::rename(moved, away);
        std::filesystem::remove(recordings.m_paths[1]);
        QVERIFY(Index(db, {recordings.Folder()}));
        QTest::keyClick(h.m_dlg.m_listLog, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(h.m_dlg.m_archiveDlg, dlg);
        QVERIFY(dlg->isVisible());
        for (int r = 0; r < dlg->m_model->rowCount(); ++r)
            QVERIFY2(dlg->m_model->Row(r).m_missing, dlg->m_model->Row(r).m_recording.c_str());
    }

    // F5 reads the archive again at once: rows another program added before the selected ones move them down, and
    // the selection follows them (by recording and row); the current row and the scroll position stay.
    void F5_RefreshesKeepingTheSelectionAndTheScrollPosition()
    {
        QTemporaryDir dir;
        const std::string db = dir.path().toStdString() + "/big.kolvane";
        const int items = static_cast<int>(CArchiveModel::kPage) * 2 + 50;
        const auto store = [&db](const std::string& path, int count, const char* day) {
            std::string error;
            std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Index, error);
            if (!archive)
                return false;
            LogList list(static_cast<std::size_t>(count));
            char text[32];
            for (int i = 0; i < count; ++i) {
                LogItem& item = list[static_cast<std::size_t>(i)];
                std::snprintf(text, sizeof text, "2024/06/%s %02d:%02d:%02d", day, i / 3600, i / 60 % 60, i % 60);
                item[LogStart] = item[LogEnd] = text;
                item[LogMode] = "ANALOG";
            }
            CArchive::Recording recording;
            recording.m_path = path;
            return archive->Store(recording, list, error);
        };
        QVERIFY(store("/nowhere/big.wav", items, "02"));
        CDialogHarness h;
        CArchiveDlg* dlg = OpenArchiveWindow(h, db);
        dlg->resize(900, 500);
        // Down into the second page, two rows selected there, the current one last.
        dlg->m_model->FetchTo(static_cast<int>(CArchiveModel::kPage) + 100);
        QItemSelectionModel* selection = dlg->m_listView->selectionModel();
        for (const int row : {250, 260}) {
            selection->setCurrentIndex(dlg->m_model->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        dlg->m_listView->scrollTo(dlg->m_model->index(260, 0), QAbstractItemView::PositionAtCenter);
        const int scroll = dlg->m_listView->verticalScrollBar()->value();
        QVERIFY(scroll > 0);
        const int before = dlg->m_model->rowCount();

        const int added = 30;
        QVERIFY(store("/nowhere/earlier.wav", added, "01"));
        QTest::keyClick(dlg->m_listView, Qt::Key_F5);
        QVERIFY(dlg->m_model->rowCount() >= before);
        QCOMPARE(dlg->m_model->Row(0).m_recording, std::string("/nowhere/earlier.wav"));
        QCOMPARE(dlg->SelectedRows(), (std::vector<int>{250 + added, 260 + added}));
        QCOMPARE(dlg->m_model->Row(260 + added).m_row, int64_t{261});
        QCOMPARE(dlg->m_listView->currentIndex().row(), 260 + added);
        QCOMPARE(dlg->m_listView->verticalScrollBar()->value(), scroll);
        QTRY_COMPARE(dlg->m_count, int64_t{items + added});
        QCOMPARE(
            dlg->m_editCount->text().toStdString(),
            CLogFilter::CountText(static_cast<std::size_t>(items + added), static_cast<std::size_t>(items + added)));
        // F5 took the change in: the poll has nothing more to read.
        QVERIFY(!dlg->PollArchive());
    }

    // A new archive's name that another program makes into an archive is searched by the window's poll.
    void NewArchiveMadeByAnotherProgram_IsSearchedByThePoll()
    {
        CDialogHarness h;
        const std::string db = h.Dir() + "/made.kolvane";
        CArchiveDlg* dlg = OpenArchiveWindow(h, db);
        QVERIFY(dlg->m_editCount->text().startsWith(QStringLiteral("New archive")));
        QVERIFY(!dlg->PollArchive());
        QVERIFY(Index(db, {m_recordings->Folder()}));
        QVERIFY(dlg->PollArchive());
        QCOMPARE(Shown(*dlg), Expected(m_recordings->m_paths, CArchiveFilter()));
        QVERIFY(h.m_box.m_shown.empty());
    }

    // The archive chooser shows archives made under the usual name (*.kolvane) and the older names alike.
    void ArchiveChooser_ShowsEveryArchiveName()
    {
        const QString filter = QString::fromLatin1(CQtFileChooser::kArchiveFilter).split(QStringLiteral(";;"))[0];
        const QString inside = filter.section('(', 1).section(')', 0, 0);
        const QStringList patterns = inside.split(' ', Qt::SkipEmptyParts);
        const auto shown = [&patterns](const QString& name) {
            for (const QString& pattern : patterns) {
                if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(name).hasMatch())
                    return true;
            }
            return false;
        };
        for (const char* name : {"receiver.kolvane", "receiver.db", "receiver.sqlite"})
            QVERIFY2(shown(QString::fromLatin1(name)), name);
        QVERIFY(!shown(QStringLiteral("receiver.wav")));
    }

private:
    std::unique_ptr<Recordings> m_recordings;
};

QTEST_MAIN(ArchiveWindowTest)
#include "ArchiveWindowTest.moc"
