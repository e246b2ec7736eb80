#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QList>

#include "audio/ISoundBackend.h"
#include "qtsound/QtSoundThread.h"

// The sound system on Qt Multimedia: QMediaDevices for the devices (named by their descriptions, cut to 31 bytes,
// and known by their ids), QAudioSource and QAudioSink for the streams, all on a sound thread of their own. Works once a QCoreApplication
// (or QApplication) exists; before that it lists no devices and opens none.
class QtSoundBackend final : public ISoundBackend {
public:
    // The process's one Qt sound backend.
    static QtSoundBackend& Instance();

    std::vector<SoundDeviceEntry> InDevices() override;
    std::vector<SoundDeviceEntry> OutDevices() override;
    std::unique_ptr<ISoundDevice> OpenIn(const SoundDeviceEntry& device, const WaveFormat& format, DeviceProc proc,
                                         void* instance) override;
    std::unique_ptr<ISoundDevice> OpenOut(const SoundDeviceEntry& device, const WaveFormat& format, DeviceProc proc,
                                          void* instance) override;

    // The Qt format for a wave format: 8-bit unsigned, 16-bit or 32-bit signed PCM. Returns false for any other.
    static bool ToQtFormat(const WaveFormat& wave, QAudioFormat& format);
    // A device description as a device name: UTF-8, cut to at most 31 bytes without splitting a character.
    static std::string DeviceName(const QString& description);

private:
    QtSoundBackend() = default;
    std::vector<SoundDeviceEntry> Devices(bool input);
    template <class Device>
    std::unique_ptr<ISoundDevice> Open(const SoundDeviceEntry& device, const WaveFormat& format, DeviceProc proc,
                                       void* instance);

    QtSoundThread m_thread;
};

// Makes the Qt sound backend the process's current one, so CSound lists and opens real sound devices. Call it on
// the application's thread once the QApplication exists; calling it again does nothing more.
void InstallQtSoundBackend();
