#pragma once

#include <deque>
#include <mutex>

#include "audio/ISoundDevice.h"

class QtSoundThread;

// What the Qt input and output devices share: the buffers lent to the device in order, their return through the
// callback, and a close that takes the Qt objects down on the sound thread so no callback follows it.
class QtSoundDevice : public ISoundDevice {
public:
    void Close() final;

protected:
    QtSoundDevice(QtSoundThread& thread, DeviceProc proc, void* instance, unsigned doneMessage);

    // Takes a buffer into the queue. Returns false, keeping nothing, when the device is closed or the buffer has no
    // bytes.
    bool Hold(DeviceBuffer* buffer);
    // Hands one buffer back through the callback; on the sound thread.
    void GiveBack(DeviceBuffer* buffer);
    // Hands back every buffer held, in order; on the sound thread. Buffers added meanwhile stay held.
    void GiveBackAll();
    // Deletes the Qt objects; on the sound thread (or on the caller's once that thread is gone), at the first
    // Close. Subclasses call Close in their destructors, since this is theirs.
    virtual void Destroy() = 0;

    QtSoundThread& m_thread;
    std::mutex m_lock;
    std::deque<DeviceBuffer*> m_held;
    bool m_closed = false;

private:
    const DeviceProc m_proc;
    void* const m_instance;
    const unsigned m_doneMessage;
};
