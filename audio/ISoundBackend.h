#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/ISoundDevice.h"
#include "audio/WaveFormat.h"

// The sound system as CSound sees it: lists of input and output device names and the opening of a device by its
// place in that list. The process has one current backend; until a program installs one (the window program
// installs the Qt Multimedia backend at start) it is a backend that lists no devices and opens none.
class ISoundBackend {
public:
    virtual ~ISoundBackend() = default;
    // The names of the input devices, in device-number order; empty when there are none or the system can't say.
    virtual std::vector<std::string> GetInDevNames() = 0;
    // The names of the output devices, in device-number order; empty when there are none or the system can't say.
    virtual std::vector<std::string> GetOutDevNames() = 0;
    // Opens input device number device for format; its buffers come back through proc with instance. Returns null
    // when there is no such device or it refuses the format.
    virtual std::unique_ptr<ISoundDevice> OpenIn(int device, const WaveFormat& format, DeviceProc proc,
                                                 void* instance) = 0;
    // Opens output device number device for format, as OpenIn does. Returns null on the same failures.
    virtual std::unique_ptr<ISoundDevice> OpenOut(int device, const WaveFormat& format, DeviceProc proc,
                                                  void* instance) = 0;

    // The current backend.
    static ISoundBackend& Current();
    // Makes backend the current one; null restores the backend without devices. Returns the one it replaces (null
    // when that was the backend without devices). The backend must outlive every device it opened.
    static ISoundBackend* Install(ISoundBackend* backend);
};
