#include "qtsound/SoundPlayer.h"

#include <algorithm>
#include <cstring>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>

#include "audio/Sound.h"

namespace {

// The sound output's word for why it would not start, with the device's name.
QString SinkErrorText(QAudio::Error error, const QString& device)
{
    const char* what = QT_TRANSLATE_NOOP("CSoundPlayer", "the sound output %1 did not start");
    switch (error) {
    case QAudio::OpenError:
        what = QT_TRANSLATE_NOOP("CSoundPlayer", "the sound output %1 could not be opened");
        break;
    case QAudio::IOError:
        what = QT_TRANSLATE_NOOP("CSoundPlayer", "the sound output %1 reported an input/output error");
        break;
    case QAudio::FatalError:
        what = QT_TRANSLATE_NOOP("CSoundPlayer", "the sound output %1 is not usable");
        break;
    case QAudio::NoError:
    case QAudio::UnderrunError:
        break;
    }
    return QCoreApplication::translate("CSoundPlayer", what).arg(device);
}

} // namespace

void CSoundPlayer::CClipFeed::Append(std::vector<int16_t> samples)
{
    m_clips.push_back(std::move(samples));
}

void CSoundPlayer::CClipFeed::TruncateLast()
{
    if (m_clips.empty())
        return;
    const std::size_t last = m_clips.size() - 1;
    if (m_clip < last) {
        m_clips.pop_back();
        return;
    }
    if (m_clip == last) {
        // A sample begun is kept whole, so the stream stays aligned on samples.
        m_clips.back().resize((m_byte + 1) / 2);
    }
}

void CSoundPlayer::CClipFeed::PopFront()
{
    if (m_clips.empty())
        return;
    m_clips.pop_front();
    if (m_clip > 0) {
        --m_clip;
    } else {
        m_byte = 0;
    }
}

void CSoundPlayer::CClipFeed::Clear()
{
    m_clips.clear();
    m_clip = 0;
    m_byte = 0;
}

bool CSoundPlayer::CClipFeed::Drained() const
{
    return bytesAvailable() == 0;
}

qint64 CSoundPlayer::CClipFeed::bytesAvailable() const
{
    qint64 left = 0;
    for (std::size_t i = m_clip; i < m_clips.size(); ++i)
        left += static_cast<qint64>(m_clips[i].size() * sizeof(int16_t));
    if (m_clip < m_clips.size())
        left -= static_cast<qint64>(m_byte);
    return left + QIODevice::bytesAvailable();
}

qint64 CSoundPlayer::CClipFeed::readData(char* data, qint64 maxSize)
{
    qint64 done = 0;
    while (done < maxSize && m_clip < m_clips.size()) {
        const std::vector<int16_t>& clip = m_clips[m_clip];
        const std::size_t bytes = clip.size() * sizeof(int16_t);
        if (m_byte >= bytes) {
            // Into the next clip with no pause: the output hears one stream.
            ++m_clip;
            m_byte = 0;
            continue;
        }
        const std::size_t n = std::min<std::size_t>(bytes - m_byte, static_cast<std::size_t>(maxSize - done));
        std::memcpy(data + done, reinterpret_cast<const char*>(clip.data()) + m_byte, n);
        m_byte += n;
        done += static_cast<qint64>(n);
    }
    return done;
}

qint64 CSoundPlayer::CClipFeed::writeData(const char* /*data*/, qint64 /*maxSize*/)
{
    return -1;
}

CSoundPlayer::CSoundPlayer()
{
    m_watch.setTimerType(Qt::PreciseTimer);
    m_watch.setInterval(kWatchMs);
    QObject::connect(&m_watch, &QTimer::timeout, [this] { Watch(); });
    m_emptyTimer.setSingleShot(true);
    QObject::connect(&m_emptyTimer, &QTimer::timeout, [this] {
        // The clip is over: nothing is held for it any longer, whatever the handler does next.
        Stop();
        NotifyFinished();
    });
}

CSoundPlayer::~CSoundPlayer()
{
    Stop();
}

bool CSoundPlayer::Play(const std::string& path)
{
    Stop();
    m_failure.clear();
    std::vector<int16_t> samples;
    int rate = 0;
    if (!LoadClip(path, samples, rate)) {
        m_failure = QCoreApplication::translate("CSoundPlayer", "the clip %1 can not be read as 16-bit mono WAV")
                        .arg(QFile::decodeName(QByteArray::fromStdString(path)));
        return false;
    }
    m_rate = rate;
    if (samples.empty()) {
        // Nothing to hear: finished as soon as the caller is back in the event loop.
        m_playing = true;
        m_emptyTimer.start(0);
        return true;
    }

    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        Stop();
        m_failure = QCoreApplication::translate("CSoundPlayer", "no sound output device");
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);

    m_feed.Append(std::move(samples));
    m_feed.open(QIODevice::ReadOnly);
    m_clipBase = 0;
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->start(&m_feed);
    if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        m_failure = SinkErrorText(m_sink->error(), device.description());
        Stop();
        return false;
    }
    m_playing = true;
    m_sinceStart.start();
    m_sinceMoved.start();
    m_lastCount = -1;
    m_watch.start();
    return true;
}

bool CSoundPlayer::Queue(const std::string& path)
{
    // An empty clip plays no stream to join; a stream the sink has read to its end may have ended already.
    if (!m_playing || !m_sink || m_queued || m_feed.Drained())
        return false;
    std::vector<int16_t> samples;
    int rate = 0;
    if (!LoadClip(path, samples, rate) || rate != m_rate)
        return false;
    m_feed.Append(std::move(samples));
    m_queued = true;
    return true;
}

void CSoundPlayer::DropQueued()
{
    if (!m_queued)
        return;
    m_queued = false;
    // What the sink took of it already sounds only until the playing clip's end, where Watch stops the stream.
    m_feed.TruncateLast();
}

double CSoundPlayer::PlayedSamples() const
{
    const double counted = static_cast<double>(m_sink->processedUSecs());
    const double elapsed = static_cast<double>(m_sinceStart.nsecsElapsed()) / 1e3;
    return std::min(counted, elapsed) * m_rate / 1e6;
}

void CSoundPlayer::Watch()
{
    if (!m_playing || !m_sink)
        return;
    const qint64 count = m_sink->processedUSecs();
    if (count != m_lastCount) {
        m_lastCount = count;
        m_sinceMoved.restart();
    }
    const double clipEnd = static_cast<double>(m_clipBase + static_cast<int64_t>(m_feed.Front().size()));
    // An output that has taken the whole stream and stopped counting short of its end (a device gone) would leave
    // the clip playing for ever: it counts as played.
    const bool stalled = m_feed.Drained() && m_sinceMoved.elapsed() >= kStallMs;
    if (PlayedSamples() < clipEnd && !stalled)
        return;
    if (m_queued) {
        // The queued clip sounds from here on: it is the playing clip, and the one before is let go.
        m_queued = false;
        m_clipBase += static_cast<int64_t>(m_feed.Front().size());
        m_feed.PopFront();
        NotifyNextStarted();
        return;
    }
    // The last sample has been played: nothing is held for the clip any longer, whatever the handler does next.
    Stop();
    NotifyFinished();
}

double CSoundPlayer::Position() const
{
    if (!m_playing)
        return -1.0;
    if (!m_sink || m_feed.Clips() == 0)
        return 0.0;
    const double heard = (PlayedSamples() - static_cast<double>(m_clipBase)) / m_rate;
    return std::clamp(heard, 0.0, static_cast<double>(m_feed.Front().size()) / m_rate);
}

void CSoundPlayer::Stop()
{
    m_watch.stop();
    m_emptyTimer.stop();
    m_playing = false;
    m_queued = false;
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
    }
    if (m_feed.isOpen())
        m_feed.close();
    m_feed.Clear();
    m_clipBase = 0;
}

bool CSoundPlayer::LoadClip(const std::string& path, std::vector<int16_t>& samples, int& rate)
{
    samples.clear();
    CSound clip;
    int ch = 0;
    int bit = 0;
    int smpl = 0;
    int64_t size = 0;
    if (!clip.OpenRead(path, ch, bit, smpl, size))
        return false;
    if (ch != 1 || bit != 16 || smpl <= 0)
        return false;

    // The header's count is only a hint: reading goes on to the end of the file, as the cutter's reads do.
    samples.reserve(static_cast<size_t>(std::clamp<int64_t>(size, 0, kMaxSamples)));
    while (static_cast<int64_t>(samples.size()) < kMaxSamples) {
        const size_t have = samples.size();
        const int want = static_cast<int>(std::min<int64_t>(kBlockSamples, kMaxSamples - static_cast<int64_t>(have)));
        samples.resize(have + static_cast<size_t>(want));
        const int got = clip.ReadMono(samples.data() + have, want);
        samples.resize(have + static_cast<size_t>(std::max(got, 0)));
        if (got < want)
            break;
    }
    clip.Close();
    rate = smpl;
    return true;
}
