// The program's command line: kolvane [PATH.wav] opens a recording at start and never creates one; --help says so.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include "GuiFixture.h"
#include "app/main/StartArguments.h"
#include "lang/Version.h"

namespace {

using Args = std::vector<std::string>;

// Runs the installed-like program with args in dir; returns its exit code, standard output and error.
struct Run {
    // Stays -1 unless the program exits normally, so a timeout or a crash never passes a test that
    // compares the code with 0 or 2.
    int m_code = -1;
    QString m_out;
    QString m_err;
};
// The program keeps its settings in dir, never in the user's, and speaks language ("en" or "ja") whatever the
// system's is.
void UseSettingsIn(QProcess& process, const QString& dir, const QString& language = QStringLiteral("en"))
{
    // Starting from the system environment keeps everything the program needs to start; only the
    // two entries below are set on top of it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("KOLVANE_LANG"), language);
    process.setProcessEnvironment(environment);
}

// Runs the program with args in dir and returns its exit code, standard output and error. After a
// minute without an exit, the process is killed and the returned Run keeps m_code at -1 and empty
// texts, so the caller's checks fail instead of hanging.
Run RunProgram(const QStringList& args, const QString& dir, const QString& language = QStringLiteral("en"))
{
    QProcess process;
    UseSettingsIn(process, dir, language);
    // With dir as the working folder, any file written by a relative path lands where
    // Program_Help_SaysHowToOpenARecording looks for strays.
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral(KOLVANE_PROGRAM), args);
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Waiting again after kill reaps the process before QProcess goes out of scope.
        process.waitForFinished();
        return run;
    }
    // After a crash exitCode carries no meaning, so only a normal exit reports it.
    run.m_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Both pipes are read only after the exit; QProcess has buffered all of their output by then.
    run.m_out = QString::fromUtf8(process.readAllStandardOutput());
    run.m_err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

// QTest columns and QFETCH need these types registered as metatypes.
Q_DECLARE_METATYPE(Args)
Q_DECLARE_METATYPE(std::optional<std::string>)

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the arguments without the program's own name, the expected help and version
    // flags, the recording path and the reported unknown option. For example, "-h after a path"
    // keeps the path as well as help, and "--fast" is reported while parsing still goes on to
    // a.wav.
    void Parse_PathHelpAndUnknownOptions_data()
    {
        QTest::addColumn<Args>("args");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("version");
        QTest::addColumn<std::optional<std::string>>("recording");
        QTest::addColumn<QString>("error");
        const std::optional<std::string> none;
        QTest::newRow("nothing") << Args{} << false << false << none << "";
        QTest::newRow("a path") << Args{"rec.wav"} << false << false << std::optional<std::string>("rec.wav") << "";
        QTest::newRow("--help") << Args{"--help"} << true << false << none << "";
        QTest::newRow("-h after a path") << Args{"rec.wav", "-h"} << true << false
                                         << std::optional<std::string>("rec.wav") << "";
        QTest::newRow("--version") << Args{"--version"} << false << true << none << "";
        QTest::newRow("after --, --version is a path")
            << Args{"--", "--version"} << false << false << std::optional<std::string>("--version") << "";
        QTest::newRow("several paths: the first")
            << Args{"a.wav", "b.wav"} << false << false << std::optional<std::string>("a.wav") << "";
        QTest::newRow("unknown option") << Args{"--fast", "a.wav"} << false << false
                                        << std::optional<std::string>("a.wav") << "--fast";
        QTest::newRow("after --, a path")
            << Args{"--", "-odd.wav"} << false << false << std::optional<std::string>("-odd.wav") << "";
        QTest::newRow("empty argument skipped")
            << Args{"", "b.wav"} << false << false << std::optional<std::string>("b.wav") << "";
    }
    void Parse_PathHelpAndUnknownOptions()
    {
        QFETCH(Args, args);
        QFETCH(bool, help);
        QFETCH(bool, version);
        QFETCH(std::optional<std::string>, recording);
        QFETCH(QString, error);
        // Only the parser runs here; no window or process is started.
        const StartArguments parsed = ParseStartArguments(args);
        QCOMPARE(parsed.m_help, help);
        QCOMPARE(parsed.m_version, version);
        QCOMPARE(parsed.m_recording, recording);
        // An empty m_unknown means every option was known; comparing it as a QString makes a
        // failure print readably.
        QCOMPARE(QString::fromStdString(parsed.m_unknown), error);
    }

    // What the command line opens is loaded without ever creating a file.
    void OpenAtStart_MissingPath_SaysSoAndCreatesNothing()
    {
        CDialogHarness h;
        QVERIFY(h.LoadStandard());
        const std::string missing = h.PathOf("typo.wav");
        // MustExist is the mode a command-line path takes: a missing file gives a message and is
        // not created.
        h.m_dlg.LoadLogFile(missing, CLogLoader::Probe::MustExist);
        QCOMPARE(h.m_box.m_shown, std::vector<std::string>{"can not open wav file"});
        QVERIFY(!QFile::exists(QString::fromStdString(missing)));
        // The failed open leaves the previously loaded recording listed and current.
        QCOMPARE(h.Rows(), kStandardRows);
        QCOMPARE(h.m_dlg.m_wavPath, h.PathOf("standard.wav"));
    }

    void OpenAtStart_Recording_IsListed()
    {
        CDialogHarness h;
        // The fixture holds the standard transmissions, so the list ends up with the same number
        // of rows as the standard load.
        QVERIFY(WriteFixture(h.PathOf("rec.wav"), StandardTransmissions()));
        h.m_dlg.LoadLogFile(h.PathOf("rec.wav"), CLogLoader::Probe::MustExist);
        // A successful open shows no message at all.
        QVERIFY(h.m_box.m_shown.empty());
        QCOMPARE(h.Rows(), kStandardRows);
    }

    void Program_Help_SaysHowToOpenARecording()
    {
        QTemporaryDir dir;
        // Both spellings must print the same help on standard output and exit with 0.
        for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
            const Run run = RunProgram({option}, dir.path());
            QCOMPARE(run.m_code, 0);
            QVERIFY2(run.m_out.startsWith("Usage: kolvane [PATH.wav]\n"), qPrintable(run.m_out));
            QVERIFY(run.m_out.contains("nothing is created"));
            QVERIFY(run.m_out.contains("Ctrl+O"));
        }
        // In Japanese when asked for.
        const Run japanese = RunProgram({"--help"}, dir.path(), "ja");
        QCOMPARE(japanese.m_code, 0);
        QVERIFY2(japanese.m_out.startsWith("使い方: kolvane [PATH.wav]\n"), qPrintable(japanese.m_out));
        // The Japanese help names the variable that selects its language.
        QVERIFY(japanese.m_out.contains("KOLVANE_LANG=ja"));
        // No file appears where it ran.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // Without KOLVANE_LANG the language is the system's, as Qt's locale reads it from the environment.
    void Program_Help_InTheSystemsLanguage_data()
    {
        // Each row gives the locale variables to set and the first word the help must start with.
        // German has no translation and falls back to English. LC_ALL wins over LANG, LC_MESSAGES
        // wins over LANG, and KOLVANE_LANG wins over all of them.
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QString>("usage");
        QTest::newRow("LANG Japanese") << QStringList{"LANG=ja_JP.UTF-8"} << "使い方:";
        QTest::newRow("LANG English") << QStringList{"LANG=en_US.UTF-8"} << "Usage:";
        QTest::newRow("LANG German: English") << QStringList{"LANG=de_DE.UTF-8"} << "Usage:";
        QTest::newRow("LC_ALL over LANG") << QStringList{"LANG=ja_JP.UTF-8", "LC_ALL=en_US.UTF-8"} << "Usage:";
        QTest::newRow("LC_MESSAGES over LANG")
            << QStringList{"LANG=en_US.UTF-8", "LC_MESSAGES=ja_JP.UTF-8"} << "使い方:";
        QTest::newRow("KOLVANE_LANG over them all")
            << QStringList{"LANGUAGE=ja", "LANG=ja_JP.UTF-8", "KOLVANE_LANG=en"} << "Usage:";
    }
    void Program_Help_InTheSystemsLanguage()
    {
        QFETCH(QStringList, variables);
        QFETCH(QString, usage);
        QTemporaryDir dir;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // All five are removed first, so the runner's own locale never decides the result; only
        // the row's variables do.
        for (const char* name : {"KOLVANE_LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            environment.remove(QString::fromLatin1(name));
        for (const QString& variable : variables)
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(KOLVANE_PROGRAM), {"--help"});
        QVERIFY(process.waitForFinished(60000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        // Only the first 40 characters are printed on a failure.
        QVERIFY2(out.startsWith(usage), qPrintable(out.left(40)));
    }

    // The build's version, the one the window's title and About box show, without a window: no display is needed.
    void Program_Version_PrintsTheBuildsVersion()
    {
        QTemporaryDir dir;
        QProcess process;
        UseSettingsIn(process, dir.path());
        QProcessEnvironment environment = process.processEnvironment();
        // With DISPLAY gone and xcb forced, no display connection can be made, so a zero exit
        // shows that --version is answered before any window is opened.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KOLVANE_PROGRAM), {"--version"});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        // The whole standard output must be this single line, with nothing before or after it.
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), QString("kolvane ") + KolvaneVersion() + "\n");
    }

    // Started with a recording and console.txt, the program writes the load's trace to a pipe line by line: its END
    // line arrives while the program still runs.
    void Program_Recording_OpensAtStartAndTheTraceArrivesLineByLine()
    {
        QTemporaryDir dir;
        QFile marker(dir.filePath("console.txt"));
        // An empty file is enough for this test.
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        QVERIFY(WriteFixture(dir.filePath("rec.wav").toStdString(), StandardTransmissions()));
        QProcess process;
        UseSettingsIn(process, dir.path());
        process.setWorkingDirectory(dir.path());
        // A relative path: the window makes it a full one.
        process.start(QStringLiteral(KOLVANE_PROGRAM), {"rec.wav"});
        QVERIFY(process.waitForStarted());
        QByteArray out;
        const QByteArray end = "------------------------------ END ----";
        QElapsedTimer clock;
        clock.start();
        // Polls every 200 ms and gathers standard output until the END line shows up, the program
        // exits, or a minute passes.
        while (!out.contains(end) && process.state() == QProcess::Running && clock.elapsed() < 60000) {
            process.waitForReadyRead(200);
            out += process.readAllStandardOutput();
        }
        // The state is read before kill: END arriving while the program still runs shows the trace
        // is written as it goes, not only at exit.
        const bool running = process.state() == QProcess::Running;
        // The window would otherwise stay open, so the process is killed and reaped.
        process.kill();
        process.waitForFinished();
        QVERIFY2(out.contains(end), out.constData());
        QVERIFY(running);
        // The dump lists the six decoded items and the pruning drops the short one.
        QCOMPARE(out.count("delete:"), 1);
    }

    void Program_UnknownOption_EndsWithTheHelp()
    {
        QTemporaryDir dir;
        const Run run = RunProgram({"--fast"}, dir.path());
        // An unknown option ends the program with code 2, and both the message and the usage go to
        // standard error.
        QCOMPARE(run.m_code, 2);
        QVERIFY2(run.m_err.contains("kolvane: unknown option --fast\n"), qPrintable(run.m_err));
        QVERIFY(run.m_err.contains("Usage: kolvane [PATH.wav]"));
    }
};

// Runs every private slot in order, feeding each _data slot's rows to the test of the same name.
QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
