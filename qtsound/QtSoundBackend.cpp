/*
 * Lists and opens sound devices through Qt Multimedia for one shared backend instance. Device
 * listing and opening run on the sound thread through m_thread.Run. Each device is listed as a
 * name cut to kMaxNameBytes UTF-8 bytes plus its id, and is later found again by that id. Open
 * first turns the WaveFormat into a QAudioFormat, then makes the input or output device and calls
 * its Open with the matching QAudioDevice. InstallQtSoundBackend registers the instance once.
 */
#include "qtsound/QtSoundBackend.h"

#include <QCoreApplication>
#include <QMediaDevices>
#include <climits>
#include <type_traits>

#include "qtsound/QtInputDevice.h"
#include "qtsound/QtOutputDevice.h"

namespace {

constexpr int kMaxNameBytes = 31;

} // namespace

QtSoundBackend& QtSoundBackend::Instance()
{
    // Made on the first call and shared by every caller.
    static QtSoundBackend backend;
    return backend;
}

std::string QtSoundBackend::DeviceName(const QString& description)
{
    const QByteArray utf8 = description.toUtf8();
    int length = std::min<int>(static_cast<int>(utf8.size()), kMaxNameBytes);
    // Step back over continuation bytes so the cut falls between characters.
    if (length < utf8.size()) {
        // Take a longer name with a three-byte character at bytes 30 to 32: byte 31 is a
        // continuation byte, so length drops to 30 and that character is left out whole.
        while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
            --length;
    }
    return std::string(utf8.constData(), static_cast<size_t>(length));
}

bool QtSoundBackend::ToQtFormat(const WaveFormat& wave, QAudioFormat& format)
{
    // Only a formatTag of 1 with at least one channel and a rate that fits setSampleRate's int is
    // taken.
    if (wave.formatTag != 1 || wave.channels < 1 || wave.samplesPerSec < 1 || wave.samplesPerSec > INT_MAX)
        return false;
    QAudioFormat::SampleFormat sample;
    // Only 8, 16 and 32 bits are taken, with 8-bit samples unsigned and wider ones signed; any
    // other size fails.
    switch (wave.bitsPerSample) {
    case 8:
        sample = QAudioFormat::UInt8;
        break;
    case 16:
        sample = QAudioFormat::Int16;
        break;
    case 32:
        sample = QAudioFormat::Int32;
        break;
    default:
        return false;
    }
    // Starts from a fresh format so that nothing of the caller's earlier one remains.
    format = QAudioFormat();
    format.setSampleRate(static_cast<int>(wave.samplesPerSec));
    format.setChannelCount(wave.channels);
    format.setSampleFormat(sample);
    return true;
}

std::vector<SoundDeviceEntry> QtSoundBackend::Devices(bool input)
{
    std::vector<SoundDeviceEntry> entries;
    m_thread.Run([&entries, input] {
        const QList<QAudioDevice> devices = input ? QMediaDevices::audioInputs() : QMediaDevices::audioOutputs();
        for (const QAudioDevice& device : devices) {
            const QByteArray id = device.id();
            // The id is copied with its size, so any bytes past an embedded zero are kept.
            entries.push_back({DeviceName(device.description()), std::string(id.constData(), id.size())});
        }
    });
    return entries;
}

std::vector<SoundDeviceEntry> QtSoundBackend::InDevices()
{
    return Devices(true);
}

std::vector<SoundDeviceEntry> QtSoundBackend::OutDevices()
{
    return Devices(false);
}

std::unique_ptr<ISoundDevice> QtSoundBackend::OpenIn(const SoundDeviceEntry& device, const WaveFormat& format,
                                                     DeviceProc proc, void* instance)
{
    return Open<QtInputDevice>(device, format, proc, instance);
}

std::unique_ptr<ISoundDevice> QtSoundBackend::OpenOut(const SoundDeviceEntry& device, const WaveFormat& format,
                                                      DeviceProc proc, void* instance)
{
    return Open<QtOutputDevice>(device, format, proc, instance);
}

template <class Device>
std::unique_ptr<ISoundDevice> QtSoundBackend::Open(const SoundDeviceEntry& device, const WaveFormat& format,
                                                   DeviceProc proc, void* instance)
{
    constexpr bool input = std::is_same_v<Device, QtInputDevice>;
    QAudioFormat qtFormat;
    // A null callback or an unconvertible format fails before any device is made.
    if (proc == nullptr || !ToQtFormat(format, qtFormat))
        return nullptr;
    auto opened = std::make_unique<Device>(m_thread, proc, instance);
    bool ok = false;
    m_thread.Run([&] {
        // By id, not by place: devices plugged in or out since the listing move the others in the list.
        const QByteArray id(device.id.data(), static_cast<qsizetype>(device.id.size()));
        const QList<QAudioDevice> devices = input ? QMediaDevices::audioInputs() : QMediaDevices::audioOutputs();
        for (const QAudioDevice& candidate : devices) {
            if (candidate.id() == id) {
                ok = opened->Open(candidate, qtFormat);
                break;
            }
        }
    });
    // When no device has that id or the device refuses the format, opened is destroyed on return
    // and its destructor closes it.
    if (!ok)
        return nullptr;
    return opened;
}

void InstallQtSoundBackend()
{
    // Any call after the first does nothing.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Qt Multimedia's device list comes into being on the first call: on this thread, the application's, rather
    // than on the sound thread.
    (void)QMediaDevices::audioOutputs();
    ISoundBackend::Install(&QtSoundBackend::Instance());
}
