#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/ISoundDevice.h"
#include "audio/WaveFormat.h"

// A sound device as the system listed it: the name shown for it, and the system's own key for that one device,
// which stays with it while other devices are plugged in or out (its place in the list does not).
struct SoundDeviceEntry {
    std::string name;
    std::string id;
};

// The sound system as CSound sees it: lists of input and output devices and the opening of a device listed there.
// The process has one current backend; until a program installs one (the window program installs the Qt
// Multimedia backend at start) it is a backend that lists no devices and opens none.
class ISoundBackend {
public:
    virtual ~ISoundBackend() = default;
    // The input devices, in device-number order; empty when there are none or the system can't say.
    virtual std::vector<SoundDeviceEntry> InDevices() = 0;
    // The output devices, in device-number order; empty when there are none or the system can't say.
    virtual std::vector<SoundDeviceEntry> OutDevices() = 0;
    // Opens the input device listed as device (found by its id, wherever the list holds it now) for format; its
    // buffers come back through proc with instance. Returns null when no input device has that id any more or the
    // device refuses the format.
    virtual std::unique_ptr<ISoundDevice> OpenIn(const SoundDeviceEntry& device, const WaveFormat& format,
                                                 DeviceProc proc, void* instance) = 0;
    // Opens the output device listed as device, as OpenIn does. Returns null on the same failures.
    virtual std::unique_ptr<ISoundDevice> OpenOut(const SoundDeviceEntry& device, const WaveFormat& format,
                                                  DeviceProc proc, void* instance) = 0;

    // The names of InDevices and OutDevices, in the same order.
    std::vector<std::string> GetInDevNames();
    std::vector<std::string> GetOutDevNames();

    // The current backend.
    static ISoundBackend& Current();
    // Makes backend the current one; null restores the backend without devices. Returns the one it replaces (null
    // when that was the backend without devices). The backend must outlive every device it opened.
    static ISoundBackend* Install(ISoundBackend* backend);
};
