#include "qtsound/SoundPlayer.h"

#include <algorithm>
#include <cmath>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QByteArray>
#include <QMediaDevices>

#include "audio/Sound.h"

CSoundPlayer::CSoundPlayer()
{
    m_finishTimer.setSingleShot(true);
    QObject::connect(&m_finishTimer, &QTimer::timeout, [this] {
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
    int rate = 0;
    if (!LoadClip(path, rate))
        return false;
    m_rate = rate;
    if (m_samples.empty()) {
        // Nothing to hear: finished as soon as the caller is back in the event loop.
        m_playing = true;
        m_finishTimer.start(0);
        return true;
    }

    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        Stop();
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);

    // The buffer only points at m_samples, which stays untouched until the next Stop.
    m_stream.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(m_samples.data()),
                                             static_cast<qsizetype>(m_samples.size() * sizeof(int16_t))));
    m_stream.open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, format);
    // In pull mode the sink falls idle when it finds no more data: at the end of the buffer that is the clip's end.
    QObject::connect(m_sink.get(), &QAudioSink::stateChanged, m_sink.get(), [this](QAudio::State state) {
        if (state == QAudio::IdleState && m_stream.isOpen() && m_stream.atEnd())
            OnSinkDrained();
    });
    m_sink->start(&m_stream);
    if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        Stop();
        return false;
    }
    m_playing = true;
    return true;
}

void CSoundPlayer::OnSinkDrained()
{
    if (!m_playing || m_finishTimer.isActive())
        return;
    // The sink has read the whole clip, but the output may still hold its last part: the notice waits until the
    // output's count has reached the clip's length, and never longer than that part lasts.
    const double heard = static_cast<double>(m_sink->processedUSecs()) / 1e6;
    const double left = std::clamp(ClipSeconds() - heard, 0.0, ClipSeconds());
    m_finishTimer.start(static_cast<int>(std::ceil(left * 1000.0)));
}

double CSoundPlayer::Position() const
{
    if (!m_playing)
        return -1.0;
    if (!m_sink)
        return 0.0;
    const double heard = static_cast<double>(m_sink->processedUSecs()) / 1e6;
    return std::clamp(heard, 0.0, ClipSeconds());
}

double CSoundPlayer::ClipSeconds() const
{
    return m_rate > 0 ? static_cast<double>(m_samples.size()) / m_rate : 0.0;
}

void CSoundPlayer::Stop()
{
    m_finishTimer.stop();
    m_playing = false;
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
    }
    if (m_stream.isOpen())
        m_stream.close();
    m_stream.setData(QByteArray());
    std::vector<int16_t>().swap(m_samples);
}

bool CSoundPlayer::LoadClip(const std::string& path, int& rate)
{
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
    m_samples.reserve(static_cast<size_t>(std::clamp<int64_t>(size, 0, kMaxSamples)));
    while (static_cast<int64_t>(m_samples.size()) < kMaxSamples) {
        const size_t have = m_samples.size();
        const int want = static_cast<int>(std::min<int64_t>(kBlockSamples, kMaxSamples - static_cast<int64_t>(have)));
        m_samples.resize(have + static_cast<size_t>(want));
        const int got = clip.ReadMono(m_samples.data() + have, want);
        m_samples.resize(have + static_cast<size_t>(std::max(got, 0)));
        if (got < want)
            break;
    }
    clip.Close();
    rate = smpl;
    return true;
}
