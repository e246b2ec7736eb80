// The window's translations are complete: lupdate run over the sources finds no text without a finished Japanese
// translation that keeps its placeholders and its accelerator, and the checked-in .ts files hold nothing the sources
// no longer have.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The placeholders a text names: %1 to %99 and %n.
QSet<QString> Placeholders(const QString& text)
{
    // A set, so a placeholder named twice counts once and order does not matter: "%1 to %2" and
    // "%2 へ %1" both give {%1, %2}.
    QSet<QString> found;
    // The match is greedy, so "%12" is one placeholder, not "%1" followed by "2". At most two
    // digits are taken, so "%123" yields "%12". The expression is static and is built once.
    static const QRegularExpression placeholder(QStringLiteral("%(\\d{1,2}|n)"));
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text))
        found.insert(match.captured(0));
    return found;
}

// The keyboard accelerators a text marks: "&" before a character, not "&&" and not an HTML entity ("&middot;").
int Accelerators(const QString& text)
{
    // The expression is anchored at the start of the slice it is given, so it only tests for an
    // entity that begins at this '&'. It takes lowercase letters only, so "&About" is not an
    // entity and counts as an accelerator.
    static const QRegularExpression entity(QStringLiteral("^&[a-z]+;"));
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        // "&&" stands for one literal ampersand. Both characters are skipped so the second is not
        // read as a new accelerator: in "b && c", i moves past both and the count stays 0.
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        if (entity.match(text.mid(i)).hasMatch())
            continue;
        // For example, "情報(&A)" counts 1 and "&情報(&A)" counts 2.
        ++count;
    }
    return count;
}

// Marks a message whose translation is the receiver program's own text and may name fewer placeholders.
const QString kDesignedMark = QStringLiteral("The Japanese text is the receiver program's own");

// One <message> of a .ts file, with the name of its enclosing <context> copied in.
struct Message {
    QString context;
    QString source;
    QString comment;
    QString type;             // the translation's type: "" when finished
    QStringList translations; // one, or a plural's forms
};

// Walks the XML once. Any <name> element sets the context for every message after it. A message is
// added at its end tag, after all its children have been read.
QList<Message> ReadMessages(const QByteArray& ts)
{
    QList<Message> messages;
    QXmlStreamReader xml(ts);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        // Text tokens and end tags other than </message> are passed over.
        if (!xml.isStartElement()) {
            if (xml.isEndElement() && xml.name() == QStringLiteral("message"))
                messages.append(message);
            continue;
        }
        const QStringView name = xml.name();
        if (name == QStringLiteral("name")) {
            context = xml.readElementText();
        } else if (name == QStringLiteral("message")) {
            // Each field is reset, so a previous message's comment, type or translations cannot
            // carry over.
            message = Message{context, {}, {}, {}, {}};
        } else if (name == QStringLiteral("source")) {
            message.source = xml.readElementText();
        } else if (name == QStringLiteral("extracomment")) {
            message.comment = xml.readElementText();
        } else if (name == QStringLiteral("translation")) {
            // With no type attribute the value is empty, which is the finished state.
            message.type = xml.attributes().value(QStringLiteral("type")).toString();
            // Only the next token is read. An empty <translation></translation> gives no text, so
            // the list stays empty and the message is reported as not translated. Whitespace
            // before a plural's forms is not taken as a translation.
            if (xml.readNext() == QXmlStreamReader::Characters && !xml.isWhitespace())
                message.translations << xml.text().toString();
        } else if (name == QStringLiteral("numerusform")) {
            // Each plural form is its own entry, empty ones included, so an empty form is found
            // form by form.
            message.translations << xml.readElementText();
        }
    }
    return messages;
}

// What is wrong with the translations of a .ts file, one line per message: unfinished or empty, gone from the
// sources, placeholders or accelerators not kept.
QStringList TranslationFaults(const QByteArray& ts)
{
    QStringList faults;
    for (const Message& m : ReadMessages(ts)) {
        // For example, C: "Copy". The small-file cases expect faults to start with exactly this
        // form.
        const QString where = m.context + QStringLiteral(": \"") + m.source + QStringLiteral("\"");
        // These two are checked first, so a stale entry is reported only as stale and never also
        // as untranslated.
        if (m.type == QStringLiteral("vanished") || m.type == QStringLiteral("obsolete")) {
            faults << QStringLiteral("no longer in the sources: ") + where;
            continue;
        }
        // A draft marked unfinished still counts as untranslated, as in the row "unfinished with a
        // draft".
        if (m.type == QStringLiteral("unfinished") || m.translations.isEmpty()) {
            faults << QStringLiteral("not translated: ") + where;
            continue;
        }
        // Every form is checked, so a plural with two bad forms gives two fault lines.
        for (const QString& translation : m.translations) {
            if (translation.isEmpty()) {
                faults << QStringLiteral("empty translation: ") + where;
                continue;
            }
            const QSet<QString> wanted = Placeholders(m.source);
            const QSet<QString> given = Placeholders(translation);
            // A marked message may drop placeholders but may not add any. "Playback failed: %1" →
            // "再生に失敗しました。" passes, since {} lies within {%1}. "Failed" → "%1 失敗" fails, since {%1}
            // does not lie within {}.
            const bool designed = m.comment.startsWith(kDesignedMark);
            // QSet::contains with a set tests for a subset. Otherwise the two sets must be equal.
            if (designed ? !wanted.contains(given) : wanted != given)
                faults << QStringLiteral("placeholders differ: ") + where + QStringLiteral(" -> \"") + translation +
                              QStringLiteral("\"");
            // Only counts are compared, so the letter may move: "&About" and "情報(&A)" both count
            // 1.
            if (Accelerators(m.source) != Accelerators(translation))
                faults << QStringLiteral("accelerator not kept once: ") + where + QStringLiteral(" -> \"") +
                              translation + QStringLiteral("\"");
        }
    }
    return faults;
}

// Wraps the given <message> elements in a Japanese TS document with one context named C. Every
// fault therefore names "C".
QByteArray Ts(const QString& messages)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE TS><TS version=\"2.1\" "
                           "language=\"ja_JP\"><context><name>C</name>") +
            messages + QStringLiteral("</context></TS>"))
        .toUtf8();
}

} // namespace

class TranslationsTest : public QObject {
    Q_OBJECT
private slots:
    // The check itself, on small files: each fault it is there to catch, and what it lets pass.
    void Faults_OfSmallFiles_data()
    {
        QTest::addColumn<QString>("messages");
        // Exactly one fault is expected when this column is not empty.
        QTest::addColumn<QString>("fault"); // the start of the one fault expected; empty for none
        QTest::newRow("finished") << "<message><source>Copy %1</source><translation>%1 をコピー</translation></message>"
                                  << "";
        QTest::newRow("unfinished")
            << "<message><source>Copy</source><translation type=\"unfinished\"></translation></message>"
            << "not translated: C: \"Copy\"";
        QTest::newRow("unfinished with a draft")
            << "<message><source>Copy</source><translation type=\"unfinished\">コピー</translation></message>"
            << "not translated";
        // With no type and no text the list stays empty. The fault is "not translated", not "empty
        // translation".
        QTest::newRow("empty") << "<message><source>Copy</source><translation></translation></message>"
                               << "not translated";
        QTest::newRow("vanished")
            << "<message><source>Old</source><translation type=\"vanished\">古い</translation></message>"
            << "no longer in the sources: C: \"Old\"";
        QTest::newRow("obsolete")
            << "<message><source>Old</source><translation type=\"obsolete\">古い</translation></message>"
            << "no longer in the sources";
        QTest::newRow("placeholder lost") << "<message><source>%1: %2</source><translation>%1</translation></message>"
                                          << "placeholders differ";
        QTest::newRow("placeholder added") << "<message><source>%1</source><translation>%1 %2</translation></message>"
                                           << "placeholders differ";
        // Placeholders are compared as sets, so reordering them is allowed.
        QTest::newRow("placeholders reordered")
            << "<message><source>%1 to %2</source><translation>%2 へ %1</translation></message>"
            << "";
        QTest::newRow("designed text names fewer")
            << "<message><source>Playback failed: %1</source><extracomment>The Japanese text is the receiver "
               "program's own</extracomment><translation>再生に失敗しました。</translation></message>"
            << "";
        QTest::newRow("designed text names one more")
            << "<message><source>Failed</source><extracomment>The Japanese text is the receiver program's "
               "own</extracomment><translation>%1 失敗</translation></message>"
            << "placeholders differ";
        QTest::newRow("accelerator kept")
            << "<message><source>&amp;About</source><translation>情報(&amp;A)</translation></message>"
            << "";
        QTest::newRow("accelerator lost")
            << "<message><source>&amp;About</source><translation>情報</translation></message>"
            << "accelerator not kept once";
        QTest::newRow("accelerator doubled")
            << "<message><source>&amp;About</source><translation>&amp;情報(&amp;A)</translation></message>"
            << "accelerator not kept once";
        // After XML decoding the source reads "a &middot; b && c", which has no accelerators, the
        // same as "ア".
        QTest::newRow("entities and && are no accelerators")
            << "<message><source>a &amp;middot; b &amp;&amp; c</source><translation>ア</translation></message>"
            << "";
        QTest::newRow("plural form empty")
            << "<message numerus=\"yes\"><source>%n clip(s)</source><translation><numerusform>%n clips"
               "</numerusform><numerusform></numerusform></translation></message>"
            << "empty translation";
    }
    void Faults_OfSmallFiles()
    {
        QFETCH(QString, messages);
        QFETCH(QString, fault);
        const QStringList faults = TranslationFaults(Ts(messages));
        if (fault.isEmpty()) {
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        } else {
            // Exactly one fault is required, so a case cannot pass while also raising another.
            QCOMPARE(faults.size(), 1);
            QVERIFY2(faults[0].startsWith(fault), qPrintable(faults[0]));
        }
    }

    // lupdate over today's sources into copies of the checked-in files: every text is translated, nothing is left
    // over.
    void Sources_EveryTextTranslated_NothingLeftOver()
    {
        // The project's source root. The .ts files and the lupdate script are found beneath it.
        const QDir source(QStringLiteral(KOLVANE_SOURCE_DIR));
        // lupdate writes into copies, so the checked-in .ts files are left as they are.
        QTemporaryDir copy;
        QVERIFY(copy.isValid());
        const QStringList files{QStringLiteral("kolvane_ja.ts"), QStringLiteral("kolvane_en.ts")};
        for (const QString& name : files)
            QVERIFY(QFile::copy(source.filePath(QStringLiteral("app/translations/") + name), copy.filePath(name)));
        QProcess lupdate;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Entries whose text has gone stay in the copy, marked, so that they can be named.
        environment.insert(QStringLiteral("KEEP_OBSOLETE"), QStringLiteral("1"));
        lupdate.setProcessEnvironment(environment);
        // Merged channels make lupdate's errors part of the failure message below.
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        // The copy's directory is passed to the script. The files read back afterwards come from
        // that directory.
        lupdate.start(QStringLiteral("bash"), {source.filePath(QStringLiteral("scripts/lupdate.sh")), copy.path()});
        // The wait lasts 120000 ms, that is two minutes, and returns false on a timeout.
        QVERIFY(lupdate.waitForFinished(120000));
        // A crash or a non-zero exit fails the test, with lupdate's output as the message.
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
                 lupdate.readAll().constData());
        QStringList faults;
        for (const QString& name : files) {
            QFile ts(copy.filePath(name));
            QVERIFY(ts.open(QIODevice::ReadOnly));
            // Each fault is prefixed with its file name, so both files' faults can share one list.
            for (const QString& fault : TranslationFaults(ts.readAll()))
                faults << name + QStringLiteral(": ") + fault;
        }
        // The leading newline puts the first fault on its own line in the test output.
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join('\n')));
        // The Japanese file holds the window's texts at all: lupdate found the sources.
        QFile ja(copy.filePath(files[0]));
        QVERIFY(ja.open(QIODevice::ReadOnly));
        // A file with no messages at all would give no faults. This text must be present for the
        // check above to mean anything.
        QVERIFY(ja.readAll().contains("<source>Select a row first</source>"));
    }
};

// Creates the application object the test slots run in.
QTEST_MAIN(TranslationsTest)
#include "TranslationsTest.moc"
