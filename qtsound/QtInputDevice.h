#pragma once

#include <QAudioDevice>
#include <QAudioFormat>

#include "qtsound/QtSoundDevice.h"

class QAudioSource;
class QIODevice;

// An input device on Qt Multimedia: a QAudioSource on the sound thread whose bytes go into the buffers lent to it,
// one after the other; a full buffer goes back through the callback on the sound thread.
class QtInputDevice final : public QtSoundDevice {
public:
    QtInputDevice(QtSoundThread& thread, DeviceProc proc, void* instance);
    ~QtInputDevice() override;

    // Makes the source; on the sound thread. Returns false when the device does not take the format.
    bool Open(const QAudioDevice& device, const QAudioFormat& format);

    bool AddBuffer(DeviceBuffer* buffer) override;
    bool Start() override;
    void Reset() override;

private:
    void Pump();
    void Destroy() override;

    // Sound thread only, apart from the pointer's reading under m_lock.
    QAudioSource* m_source = nullptr;
    QIODevice* m_io = nullptr;
    bool m_running = false; // under m_lock
};
