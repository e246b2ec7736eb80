/*
 * Current gives the installed backend, or a static backend with no devices when none is installed,
 * so callers never test for null. Install swaps the pointer atomically. The name lists are read
 * from the device lists of whichever backend they are called on.
 */
#include "audio/ISoundBackend.h"

#include <atomic>

namespace {

// What a process without a sound system sees.
class NoSoundBackend final : public ISoundBackend {
public:
    std::vector<SoundDeviceEntry> InDevices() override { return {}; }
    std::vector<SoundDeviceEntry> OutDevices() override { return {}; }
    std::unique_ptr<ISoundDevice> OpenIn(const SoundDeviceEntry&, const WaveFormat&, DeviceProc, void*) override
    {
        return nullptr;
    }
    std::unique_ptr<ISoundDevice> OpenOut(const SoundDeviceEntry&, const WaveFormat&, DeviceProc, void*) override
    {
        return nullptr;
    }
};

// Static, so the reference Current returns for it stays valid for the whole process.
NoSoundBackend g_noSound;
std::atomic<ISoundBackend*> g_installed{nullptr};

std::vector<std::string> Names(const std::vector<SoundDeviceEntry>& devices)
{
    std::vector<std::string> names;
    names.reserve(devices.size());
    for (const SoundDeviceEntry& device : devices)
        names.push_back(device.name);
    return names;
}

} // namespace

std::vector<std::string> ISoundBackend::GetInDevNames()
{
    return Names(InDevices());
}

std::vector<std::string> ISoundBackend::GetOutDevNames()
{
    return Names(OutDevices());
}

ISoundBackend& ISoundBackend::Current()
{
    ISoundBackend* installed = g_installed.load();
    return installed != nullptr ? *installed : g_noSound;
}

ISoundBackend* ISoundBackend::Install(ISoundBackend* backend)
{
    // g_noSound is never stored here, so null comes back exactly when the backend without devices
    // was current.
    return g_installed.exchange(backend);
}
