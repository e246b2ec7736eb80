#include "qtsound/SoundPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include <QAudioDevice>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "audio/Sound.h"
#include "tests/support/ExitSkippingTeardown.h"

namespace {

// The private sound server of scripts/sound.sh: everything played to the null sink comes back on its monitor.
const QByteArray kSinkId = "kolvane_null_sink";
const QByteArray kMonitorId = "kolvane_null_sink.monitor";

constexpr int kClipRate = 19200;
// Two tones no harmonic of the other comes near, and away from the round figures other sound tests like to use.
constexpr double kFirstTone = 620.0;
constexpr double kSecondTone = 1530.0;
constexpr int kToneAmplitude = 8000;
// Longer than any wait below, so a clip that keeps sounding is caught before it ends on its own.
constexpr double kToneSeconds = 30.0;

constexpr int kListenRate = 16000;
constexpr int kWindowSamples = kListenRate / 5;
constexpr int kWaitMs = 10000;

bool WriteTone(const QString& path, double hz, double seconds)
{
    CSound out;
    if (!out.OpenWrite(path.toStdString(), 1, 16, kClipRate))
        return false;
    const int total = static_cast<int>(seconds * kClipRate);
    std::vector<int16_t> block(0x8000);
    for (int done = 0; done < total;) {
        const int n = std::min<int>(total - done, static_cast<int>(block.size()));
        for (int i = 0; i < n; ++i)
            block[i] =
                static_cast<int16_t>(kToneAmplitude * std::sin(2 * std::numbers::pi * hz * (done + i) / kClipRate));
        out.WriteMono(block.data(), n);
        done += n;
    }
    out.Close();
    return true;
}

bool WriteEmptyClip(const QString& path, int channels, int rate)
{
    CSound out;
    if (!out.OpenWrite(path.toStdString(), channels, 16, rate))
        return false;
    out.Close();
    return true;
}

// Amplitude of the tone at hz in samples, by a Goertzel filter over a Hann window.
double ToneAmplitude(const std::vector<int16_t>& samples, double hz)
{
    const size_t n = samples.size();
    if (n < 2)
        return 0;
    const double coeff = 2 * std::cos(2 * std::numbers::pi * hz / kListenRate);
    double s1 = 0;
    double s2 = 0;
    for (size_t i = 0; i < n; ++i) {
        const double window =
            0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n - 1));
        const double s = samples[i] * window + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 4 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(n);
}

} // namespace

class TestSoundPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void Play_ClipRewrittenAtSamePath_SoundsTheNewClip();
    void Play_Destroyed_FallsSilent();
    void Play_FileItCannotPlay_ReturnsFalse_data();
    void Play_FileItCannotPlay_ReturnsFalse();
    void Play_ClipWithoutSamples_ReturnsTrue();
    void Play_ClipPlaysToItsEnd_FinishedOnceAfterItWasHeard();
    void Play_StoppedOrReplaced_NeverReportsThatClip();
    void Queue_ClipFollowsInTheSameStream_FinishedOnceAtTheEndOfTheSecond();
    void Queue_Refused_data();
    void Queue_Refused();
    void Queue_DroppedOrStopped_TheQueuedClipNeverSounds_data();
    void Queue_DroppedOrStopped_TheQueuedClipNeverSounds();

private:
    enum class Heard { Nothing, First, Second, Unclear };
    Heard Listen() const;
    QString Describe() const;

    QTemporaryDir m_dir;
    QProcess m_monitor;
    QByteArray m_pending;
    std::vector<int16_t> m_window;
    qint64 m_heardBytes = 0;
};

void TestSoundPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (QMediaDevices::defaultAudioOutput().id() != kSinkId)
        QSKIP("the default output is not kolvane_null_sink: run under scripts/test.sh or source scripts/sound.sh");

    // Qt lists no monitor sources, so the sound server's own recorder listens to the sink.
    connect(&m_monitor, &QProcess::readyReadStandardOutput, this, [this] {
        const QByteArray bytes = m_monitor.readAllStandardOutput();
        m_heardBytes += bytes.size();
        m_pending.append(bytes);
        const qsizetype whole = m_pending.size() / 2 * 2;
        std::vector<int16_t> samples(static_cast<size_t>(whole / 2));
        std::memcpy(samples.data(), m_pending.constData(), static_cast<size_t>(whole));
        m_pending.remove(0, whole);
        // Keep only the latest window: what the sink played during the last fifth of a second.
        m_window.insert(m_window.end(), samples.begin(), samples.end());
        if (m_window.size() > static_cast<size_t>(kWindowSamples))
            m_window.erase(m_window.begin(), m_window.end() - kWindowSamples);
    });
    m_monitor.start(QStringLiteral("parec"),
                    {QStringLiteral("-d"), QString::fromLatin1(kMonitorId), QStringLiteral("--format=s16le"),
                     QStringLiteral("--rate=%1").arg(kListenRate), QStringLiteral("--channels=1"),
                     QStringLiteral("--latency-msec=50")});
    QVERIFY2(m_monitor.waitForStarted(kWaitMs), "parec (pulseaudio-utils) could not be started");
    QTRY_VERIFY2_WITH_TIMEOUT(m_window.size() == static_cast<size_t>(kWindowSamples), qPrintable(Describe()), kWaitMs);
}

void TestSoundPlayer::cleanupTestCase()
{
    if (m_monitor.state() != QProcess::NotRunning) {
        m_monitor.kill();
        m_monitor.waitForFinished(kWaitMs);
    }
}

TestSoundPlayer::Heard TestSoundPlayer::Listen() const
{
    if (m_window.size() < static_cast<size_t>(kWindowSamples))
        return Heard::Unclear;
    const double first = ToneAmplitude(m_window, kFirstTone);
    const double second = ToneAmplitude(m_window, kSecondTone);
    if (first < 100 && second < 100)
        return Heard::Nothing;
    if (first > 1000 && first > 4 * second)
        return Heard::First;
    if (second > 1000 && second > 4 * first)
        return Heard::Second;
    return Heard::Unclear;
}

QString TestSoundPlayer::Describe() const
{
    return QStringLiteral("heard %1 bytes; in the last window %2 Hz at amplitude %3, %4 Hz at amplitude %5")
        .arg(m_heardBytes)
        .arg(kFirstTone)
        .arg(ToneAmplitude(m_window, kFirstTone), 0, 'f', 0)
        .arg(kSecondTone)
        .arg(ToneAmplitude(m_window, kSecondTone), 0, 'f', 0);
}

// The scratch clip is rewritten in place for every play: the second play must sound the second clip, not a copy of
// the first kept by name, and must end the first.
void TestSoundPlayer::Play_ClipRewrittenAtSamePath_SoundsTheNewClip()
{
    const QString clip = m_dir.filePath("out.wav");
    CSoundPlayer player;
    QVERIFY(WriteTone(clip, kFirstTone, kToneSeconds));
    QVERIFY(player.Play(clip.toStdString()));
    QTRY_VERIFY2_WITH_TIMEOUT(Listen() == Heard::First, qPrintable(Describe()), kWaitMs);

    // The first clip still sounds, yet the player holds no claim on the file.
    QVERIFY(WriteTone(clip, kSecondTone, kToneSeconds));
    QVERIFY(player.Play(clip.toStdString()));
    QTRY_VERIFY2_WITH_TIMEOUT(Listen() == Heard::Second, qPrintable(Describe()), kWaitMs);

    player.Stop();
    QTRY_VERIFY2_WITH_TIMEOUT(Listen() == Heard::Nothing, qPrintable(Describe()), kWaitMs);
    player.Stop();
}

void TestSoundPlayer::Play_Destroyed_FallsSilent()
{
    const QString clip = m_dir.filePath("destroyed.wav");
    QVERIFY(WriteTone(clip, kFirstTone, kToneSeconds));
    {
        CSoundPlayer player;
        QVERIFY(player.Play(clip.toStdString()));
        QTRY_VERIFY2_WITH_TIMEOUT(Listen() == Heard::First, qPrintable(Describe()), kWaitMs);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(Listen() == Heard::Nothing, qPrintable(Describe()), kWaitMs);
}

void TestSoundPlayer::Play_FileItCannotPlay_ReturnsFalse_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << 1 << kClipRate << false;
    QTest::newRow("stereo") << 2 << kClipRate << true;
    QTest::newRow("rate zero") << 1 << 0 << true;
}

void TestSoundPlayer::Play_FileItCannotPlay_ReturnsFalse()
{
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(bool, exists);
    const QString path = m_dir.filePath(QStringLiteral("bad-%1-%2.wav").arg(channels).arg(rate));
    if (exists)
        QVERIFY(WriteEmptyClip(path, channels, rate));
    CSoundPlayer player;
    QVERIFY(!player.Play(path.toStdString()));
    // The reason the window shows after "Playback failed:" names the clip.
    QVERIFY2(player.PlayFailure().contains(path), qPrintable(player.PlayFailure()));
}

// A span past the end of the recording gives a clip of no samples: nothing to play, but nothing wrong either. It
// has finished as soon as it started, so a run of clips goes on past it.
void TestSoundPlayer::Play_ClipWithoutSamples_ReturnsTrue()
{
    const QString path = m_dir.filePath("empty.wav");
    QVERIFY(WriteEmptyClip(path, 1, kClipRate));
    CSoundPlayer player;
    int finished = 0;
    player.SetFinishedHandler([&] { ++finished; });
    // The reason of a refusal before is gone once a clip is taken.
    QVERIFY(!player.Play(m_dir.filePath("missing.wav").toStdString()));
    QVERIFY(player.Play(path.toStdString()));
    QCOMPARE(player.PlayFailure(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(finished, 1, kWaitMs);
    QVERIFY(player.Position() < 0.0);
}

// The player's own end of a clip: reported once, not before the clip can have been heard whole, with the position
// rising through the clip meanwhile; the handler may start the next clip at once, as a run of clips does.
void TestSoundPlayer::Play_ClipPlaysToItsEnd_FinishedOnceAfterItWasHeard()
{
    const QString first = m_dir.filePath("end-first.wav");
    const QString second = m_dir.filePath("end-second.wav");
    QVERIFY(WriteTone(first, kFirstTone, 1.0));
    QVERIFY(WriteTone(second, kSecondTone, 0.5));
    CSoundPlayer player;
    QVERIFY(player.Position() < 0.0);
    QElapsedTimer clock;
    std::vector<qint64> finishedAfterMs;
    std::vector<double> positionsAtEnd;
    player.SetFinishedHandler([&] {
        finishedAfterMs.push_back(clock.elapsed());
        positionsAtEnd.push_back(player.Position());
        if (finishedAfterMs.size() == 1) {
            clock.restart();
            QVERIFY(player.Play(second.toStdString()));
        }
    });
    clock.start();
    QVERIFY(player.Play(first.toStdString()));
    QVERIFY(player.Position() >= 0.0);
    QTRY_VERIFY2_WITH_TIMEOUT(player.Position() > 0.3 || !finishedAfterMs.empty(), qPrintable(Describe()), kWaitMs);
    QVERIFY(player.Position() <= 1.0);
    QTRY_COMPARE_WITH_TIMEOUT(finishedAfterMs.size(), std::size_t{2}, kWaitMs);
    // No clip of the sound output's ends early: a second of sound takes a second at least (less a timer's tick).
    QVERIFY2(finishedAfterMs[0] >= 990, qPrintable(QString::number(finishedAfterMs[0])));
    QVERIFY2(finishedAfterMs[1] >= 490, qPrintable(QString::number(finishedAfterMs[1])));
    QCOMPARE(positionsAtEnd, (std::vector<double>{-1.0, -1.0}));
    QVERIFY(player.Position() < 0.0);
}

// A clip that Stop or the next Play cut short never reports an end: the only end heard is that of the clip that
// played through, and not before its own length.
void TestSoundPlayer::Play_StoppedOrReplaced_NeverReportsThatClip()
{
    const QString shortClip = m_dir.filePath("cut-short.wav");
    const QString lastClip = m_dir.filePath("cut-last.wav");
    QVERIFY(WriteTone(shortClip, kFirstTone, 0.4));
    QVERIFY(WriteTone(lastClip, kSecondTone, 1.2));
    CSoundPlayer player;
    QElapsedTimer clock;
    std::vector<qint64> finishedAfterMs;
    player.SetFinishedHandler([&] { finishedAfterMs.push_back(clock.elapsed()); });

    QVERIFY(player.Play(shortClip.toStdString()));
    QTRY_VERIFY2_WITH_TIMEOUT(player.Position() > 0.1, qPrintable(Describe()), kWaitMs);
    player.Stop();
    QVERIFY(player.Position() < 0.0);
    QVERIFY(player.Play(shortClip.toStdString()));
    QTRY_VERIFY2_WITH_TIMEOUT(player.Position() > 0.1, qPrintable(Describe()), kWaitMs);
    clock.start();
    QVERIFY(player.Play(lastClip.toStdString()));
    QTRY_VERIFY_WITH_TIMEOUT(!finishedAfterMs.empty(), kWaitMs);
    QVERIFY2(finishedAfterMs.front() >= 1190, qPrintable(QString::number(finishedAfterMs.front())));
    QCOMPARE(finishedAfterMs.size(), std::size_t{1});
}

// A queued clip sounds after the first one's last sample without a new stream: the next-started notice comes once the
// first has been heard whole, the position then counts within the second, and the finished notice comes once, when
// the second has been heard whole too.
void TestSoundPlayer::Queue_ClipFollowsInTheSameStream_FinishedOnceAtTheEndOfTheSecond()
{
    const QString first = m_dir.filePath("queue-first.wav");
    const QString second = m_dir.filePath("queue-second.wav");
    QVERIFY(WriteTone(first, kFirstTone, 1.0));
    QVERIFY(WriteTone(second, kSecondTone, 1.5));
    CSoundPlayer player;
    QElapsedTimer clock;
    std::vector<qint64> startedAfterMs;
    std::vector<double> positionsAtStart;
    std::vector<qint64> finishedAfterMs;
    player.SetNextStartedHandler([&] {
        startedAfterMs.push_back(clock.elapsed());
        positionsAtStart.push_back(player.Position());
    });
    player.SetFinishedHandler([&] { finishedAfterMs.push_back(clock.elapsed()); });
    clock.start();
    QVERIFY(player.Play(first.toStdString()));
    QVERIFY(player.Queue(second.toStdString()));
    // The queue holds the clip read at once: the file may be rewritten (as the scratch clip is) and be gone.
    QVERIFY(WriteTone(second, kFirstTone, 0.1));
    QVERIFY(QFile::remove(second));
    QTRY_VERIFY2_WITH_TIMEOUT(Listen() == Heard::First, qPrintable(Describe()), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(startedAfterMs.size(), std::size_t{1}, kWaitMs);
    QVERIFY2(startedAfterMs[0] >= 990, qPrintable(QString::number(startedAfterMs[0])));
    QVERIFY2(positionsAtStart[0] >= 0.0 && positionsAtStart[0] < 0.5, qPrintable(QString::number(positionsAtStart[0])));
    QVERIFY(finishedAfterMs.empty());
    QTRY_VERIFY2_WITH_TIMEOUT(Listen() == Heard::Second || !finishedAfterMs.empty(), qPrintable(Describe()), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(finishedAfterMs.size(), std::size_t{1}, kWaitMs);
    QVERIFY2(finishedAfterMs[0] >= 2490, qPrintable(QString::number(finishedAfterMs[0])));
    QCOMPARE(startedAfterMs.size(), std::size_t{1});
    QVERIFY(player.Position() < 0.0);
    QTRY_VERIFY2_WITH_TIMEOUT(Listen() == Heard::Nothing, qPrintable(Describe()), kWaitMs);
    QCOMPARE(finishedAfterMs.size(), std::size_t{1});
}

void TestSoundPlayer::Queue_Refused_data()
{
    QTest::addColumn<QString>("why");
    QTest::newRow("nothing plays") << "idle";
    QTest::newRow("another rate") << "rate";
    QTest::newRow("file missing") << "missing";
    QTest::newRow("a clip queued already") << "twice";
    QTest::newRow("an empty clip plays") << "empty";
}

void TestSoundPlayer::Queue_Refused()
{
    QFETCH(QString, why);
    const QString playing = m_dir.filePath("refused-playing.wav");
    const QString queued = m_dir.filePath("refused-queued.wav");
    QVERIFY(WriteTone(playing, kFirstTone, kToneSeconds));
    QVERIFY(WriteTone(queued, kSecondTone, 0.5));
    CSoundPlayer player;
    if (why == "empty")
        QVERIFY(WriteEmptyClip(playing, 1, kClipRate));
    if (why != "idle")
        QVERIFY(player.Play(playing.toStdString()));
    if (why == "rate")
        QVERIFY(WriteEmptyClip(queued, 1, kClipRate / 2));
    if (why == "missing")
        QVERIFY(QFile::remove(queued));
    if (why == "twice")
        QVERIFY(player.Queue(queued.toStdString()));
    QVERIFY(!player.Queue(queued.toStdString()));
    player.Stop();
}

// A queued clip that is dropped or stopped never sounds and never reports: with DropQueued the first clip ends the
// sound on its own finished notice; with Stop nothing reports at all.
void TestSoundPlayer::Queue_DroppedOrStopped_TheQueuedClipNeverSounds_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("dropped") << false;
    QTest::newRow("stopped") << true;
}

void TestSoundPlayer::Queue_DroppedOrStopped_TheQueuedClipNeverSounds()
{
    QFETCH(bool, stop);
    const QString first = m_dir.filePath("drop-first.wav");
    const QString second = m_dir.filePath("drop-second.wav");
    QVERIFY(WriteTone(first, kFirstTone, 1.0));
    QVERIFY(WriteTone(second, kSecondTone, kToneSeconds));
    CSoundPlayer player;
    int started = 0;
    int finished = 0;
    player.SetNextStartedHandler([&] { ++started; });
    player.SetFinishedHandler([&] { ++finished; });
    QVERIFY(player.Play(first.toStdString()));
    QVERIFY(player.Queue(second.toStdString()));
    QTRY_VERIFY2_WITH_TIMEOUT(Listen() == Heard::First, qPrintable(Describe()), kWaitMs);
    if (stop) {
        player.Stop();
        QVERIFY(player.Position() < 0.0);
    } else {
        player.DropQueued();
        QVERIFY(player.Position() >= 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, kWaitMs);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(Listen() == Heard::Nothing, qPrintable(Describe()), kWaitMs);
    QCOMPARE(started, 0);
    QCOMPARE(finished, stop ? 0 : 1);
    QVERIFY(player.Position() < 0.0);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestSoundPlayer test;
    ExitSkippingTeardown(QTest::qExec(&test, argc, argv));
}
#include "SoundPlayerTest.moc"
