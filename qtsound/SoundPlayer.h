#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QBuffer>
#include <QTimer>

#include "audio/ISoundPlayer.h"

class QAudioSink;

// Plays a clip file through the default sound output with Qt Multimedia. Every play reads the file as it is on disk
// at that moment (the scratch clip is rewritten in place between plays, so nothing may be cached by name) and closes
// it before returning, so the next cut can replace it while the clip still sounds. Lives on the thread of the
// program's Qt event loop, which must exist; the finished handler runs there, from that loop.
class CSoundPlayer : public ISoundPlayer {
public:
    CSoundPlayer();
    ~CSoundPlayer() override;
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;

    // Stops what plays, then starts playing the 16-bit mono WAV file at path and returns at once. Returns false when
    // the file cannot be opened, is not 1-channel 16-bit with a positive rate, there is no output device, or the
    // device refuses to start at once; true for a clip without samples, which plays nothing. Clips longer than
    // kMaxSamples samples play their first kMaxSamples.
    bool Play(const std::string& path) override;
    // Stops what plays and releases the clip; nothing when idle.
    void Stop() override;
    // The sound output's own count of the clip played so far, in seconds; negative when nothing plays.
    double Position() const override;

    // Upper bound of the samples held for one clip: 64 MiB, 29 minutes at the receiver's 19200 Hz.
    static constexpr int64_t kMaxSamples = int64_t(1) << 25;

private:
    // Reads the clip at path into m_samples. Returns false, with m_samples empty, when it cannot be opened or has a
    // format the sink cannot take; rate gets the clip's rate otherwise.
    bool LoadClip(const std::string& path, int& rate);
    // The sink has taken the whole clip: the finished notice goes out once the output has sounded what it holds.
    void OnSinkDrained();
    // Seconds of m_samples at m_rate.
    double ClipSeconds() const;

    std::vector<int16_t> m_samples;
    QBuffer m_stream; // reads m_samples out to the sink; declared before it, destroyed after it
    std::unique_ptr<QAudioSink> m_sink;
    int m_rate = 0;
    // True from a Play that starts a clip until Stop, the next Play or the clip's end.
    bool m_playing = false;
    // Fires once the clip has been heard to its end, or at once for a clip without samples; the notice never runs
    // inside a signal of the sink, which the handler's next Play destroys.
    QTimer m_finishTimer;
};
