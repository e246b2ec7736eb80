#pragma once

#include <cstdint>

// Messages an open device sends to its callback, numbered as the wave device API numbers them.
inline constexpr unsigned kWimData = 0x3C0; // a capture buffer came back: full, or cut short because capture stopped
inline constexpr unsigned kWomDone = 0x3BD; // a playback buffer has been played

// Buffer flags kept by the device.
inline constexpr unsigned kBufferDone = 0x01;   // the device has given the buffer back
inline constexpr unsigned kBufferQueued = 0x10; // the device holds the buffer

// A buffer lent to a device. The owner keeps the bytes; the device fills (capture) or plays (playback) them and hands
// the buffer back through the callback, with recorded set to the bytes captured into it.
struct DeviceBuffer {
    uint8_t* data = nullptr;
    int length = 0;
    int recorded = 0;
    unsigned flags = 0;
};

class ISoundDevice;

// The callback of an open device: the device, the message, the instance given at open, and the message's two
// parameters (for both messages the first is the DeviceBuffer*, the second 0). It runs on the device's own thread,
// never on the thread that opened the device, and never two at a time for one device.
using DeviceProc = void (*)(ISoundDevice* device, unsigned message, void* instance, uintptr_t param1, uintptr_t param2);

// An open input or output device. Destroying it closes it.
class ISoundDevice {
public:
    virtual ~ISoundDevice() = default;
    // Hands a buffer to the device: an input device records into it, an output device plays it, buffers in the
    // order they were added. May be called from the callback. Returns false, keeping nothing, when the device is
    // closed or the buffer has no bytes.
    virtual bool AddBuffer(DeviceBuffer* buffer) = 0;
    // Starts capturing into the buffers added (input devices; an output device starts with its first buffer).
    // Returns false when the device cannot start.
    virtual bool Start() = 0;
    // Stops the device and hands every buffer it holds back through the callback, a capture buffer with what was
    // recorded so far. Returns when the callbacks it caused have run. Buffers added afterwards are held, not used.
    virtual void Reset() = 0;
    // Stops and closes the device. When it returns no callback runs and none will; buffers still held are dropped
    // without a callback. Calling it again does nothing. Must not be called from the callback.
    virtual void Close() = 0;
};
