#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QIODevice>
#include <QTimer>

#include "audio/ISoundPlayer.h"
#include "qtsound/ISoundFailure.h"

class QAudioSink;

// Plays clip files through the default sound output with Qt Multimedia, one after another in one output stream.
// Every Play and Queue reads the file as it is on disk at that moment into memory (the scratch clip is rewritten in
// place between plays, so nothing may be cached by name) and closes it before returning, so the next cut can replace
// it while the clip still sounds. Lives on the thread of the program's Qt event loop, which must exist; the handlers
// run there, from that loop.
class CSoundPlayer : public ISoundPlayer, public ISoundFailure {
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
    // Reads the 16-bit mono WAV file at path into memory and feeds it to the output right after the playing clip's
    // last sample, in the same stream. Returns false, with nothing queued, when nothing plays (an empty clip
    // included), a clip is queued already, the file cannot be read or is not 16-bit mono, its rate differs from the
    // playing clip's, or the output has already taken the whole playing clip (the caller then plays it with Play
    // after the finished notice).
    bool Queue(const std::string& path) override;
    // Forgets the queued clip: the playing one ends the sound. What the output had already taken of the queued clip
    // is cut off with the stream at the playing clip's end. Nothing when no clip is queued.
    void DropQueued() override;
    // Stops what plays, the queued clip too, and releases the clips; nothing when idle.
    void Stop() override;
    // The sound output's own count of the playing clip played so far, in seconds; negative when nothing plays.
    double Position() const override;
    // Why the last Play returned false: the clip could not be read, there is no sound output device, or the device
    // would not start (with Qt's word for its error). Empty after a Play that started its clip.
    QString PlayFailure() const override { return m_failure; }

    // Upper bound of the samples held for one clip: 64 MiB, 29 minutes at the receiver's 19200 Hz.
    static constexpr int64_t kMaxSamples = int64_t(1) << 25;
    // How often the output's count is looked at while a clip plays: the finished and next-started notices come at
    // most this long after the output has played a clip's last sample.
    static constexpr int kWatchMs = 5;
    // An output whose count has stood still this long with the whole stream taken has let it go: the sound ends.
    static constexpr int kStallMs = 1000;

private:
    // The clips of one output stream, read out in order: the playing one first, then the queued one.
    class CClipFeed : public QIODevice {
    public:
        // Appends a clip, read right after those before it.
        void Append(std::vector<int16_t> samples);
        // Cuts the last clip to what has been read of it (nothing, when none has).
        void TruncateLast();
        // Releases the first clip, whose samples have all been played.
        void PopFront();
        // Forgets every clip.
        void Clear();
        const std::vector<int16_t>& Front() const { return m_clips.front(); }
        std::size_t Clips() const { return m_clips.size(); }
        // Whether every sample appended has been read out.
        bool Drained() const;

        bool isSequential() const override { return true; }
        qint64 bytesAvailable() const override;

    protected:
        qint64 readData(char* data, qint64 maxSize) override;
        qint64 writeData(const char* data, qint64 maxSize) override;

    private:
        std::deque<std::vector<int16_t>> m_clips;
        // The clip read now, and the byte within it read next.
        std::size_t m_clip = 0;
        std::size_t m_byte = 0;
    };

    // Reads the clip at path into samples. Returns false, with samples empty, when it cannot be opened or has a
    // format the sink cannot take; rate gets the clip's rate otherwise.
    static bool LoadClip(const std::string& path, std::vector<int16_t>& samples, int& rate);
    // Looks at the output's count: a clip whose last sample has been played gives way to the queued clip (the
    // next-started notice) or ends the sound (the finished notice).
    void Watch();
    // Samples the output has played since the stream began: its own count, but never more than the time since the
    // start allows, since the output's count runs a little ahead of the sound.
    double PlayedSamples() const;

    CClipFeed m_feed; // declared before the sink, destroyed after it
    std::unique_ptr<QAudioSink> m_sink;
    int m_rate = 0;
    // True from a Play that starts a clip until Stop, the next Play or the last clip's end.
    bool m_playing = false;
    // A clip waits in the feed behind the playing one.
    bool m_queued = false;
    // Samples of the stream before the playing clip: the clips that have played before it in the same stream.
    int64_t m_clipBase = 0;
    // Since the stream's Play; since the output's count last moved, and that count.
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sinceMoved;
    qint64 m_lastCount = -1;
    // Runs every kWatchMs while a clip plays; the notices never run inside a signal of the sink, which the handler's
    // next Play destroys.
    QTimer m_watch;
    // Fires at once for a clip without samples.
    QTimer m_emptyTimer;
    QString m_failure;
};
