#pragma once

#include <QAudioDevice>
#include <QAudioFormat>

#include "qtsound/QtSoundDevice.h"

class QAudioSink;
class QtSoundFeed;

// An output device on Qt Multimedia: a QAudioSink on the sound thread pulling from the buffers lent to it, in the
// order they came; a buffer the sink has taken whole goes back through the callback on the sound thread. The sink
// starts with the first buffer.
class QtOutputDevice final : public QtSoundDevice {
public:
    QtOutputDevice(QtSoundThread& thread, DeviceProc proc, void* instance);
    ~QtOutputDevice() override;

    // Makes the sink and its feed; on the sound thread. Returns false when the device does not take the format.
    bool Open(const QAudioDevice& device, const QAudioFormat& format);

    bool AddBuffer(DeviceBuffer* buffer) override;
    bool Start() override;
    void Reset() override;

    // For the feed, on the sound thread: copies up to maxSize bytes of the held buffers and returns the count.
    qint64 Feed(char* data, qint64 maxSize);
    // Bytes held and not yet taken by the sink.
    qint64 Waiting();

private:
    void Destroy() override;

    // Sound thread only, apart from the pointer's reading under m_lock.
    QAudioSink* m_sink = nullptr;
    QtSoundFeed* m_feed = nullptr;
    // Under m_lock.
    int m_offset = 0; // bytes of the front buffer already taken
    bool m_started = false;
    bool m_stopped = false;
};
