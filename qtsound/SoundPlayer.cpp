#include "qtsound/SoundPlayer.h"

#include <algorithm>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QByteArray>
#include <QMediaDevices>

#include "audio/Sound.h"

namespace {

} // namespace

CSoundPlayer::CSoundPlayer() = default;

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
    if (m_samples.empty())
        return true;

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
    m_sink->start(&m_stream);
    if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        Stop();
        return false;
    }
    return true;
}

void CSoundPlayer::Stop()
{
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
