/*
 * Queues lent buffers under m_lock and returns them marked done through the stored callback. Hold
 * refuses buffers once closed, GiveBackAll swaps the queue out so callbacks run unlocked, and
 * Close marks the device closed once, then destroys the Qt objects on the sound thread, or on the
 * caller's when that thread cannot run.
 */
#include "qtsound/QtSoundDevice.h"

#include "qtsound/QtSoundThread.h"

QtSoundDevice::QtSoundDevice(QtSoundThread& thread, DeviceProc proc, void* instance, unsigned doneMessage)
    : m_thread(thread), m_proc(proc), m_instance(instance), m_doneMessage(doneMessage)
{
}

bool QtSoundDevice::Hold(DeviceBuffer* buffer)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_closed || buffer == nullptr || buffer->data == nullptr || buffer->length <= 0)
        return false;
    buffer->recorded = 0;
    buffer->flags = kBufferQueued;
    m_held.push_back(buffer);
    return true;
}

void QtSoundDevice::GiveBack(DeviceBuffer* buffer)
{
    buffer->flags = kBufferDone;
    m_proc(this, m_doneMessage, m_instance, reinterpret_cast<uintptr_t>(buffer), 0);
}

void QtSoundDevice::GiveBackAll()
{
    std::deque<DeviceBuffer*> held;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Callbacks then run without m_lock, so one that calls Hold does not block on it.
        held.swap(m_held);
    }
    for (DeviceBuffer* buffer : held)
        GiveBack(buffer);
}

void QtSoundDevice::Close()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_closed)
            return;
        m_closed = true;
    }
    // A callback under way finishes first: jobs on the sound thread run one after the other.
    auto destroy = [this] {
        Destroy();
        std::lock_guard<std::mutex> hold(m_lock);
        // Buffers still held here get no done callback.
        m_held.clear();
    };
    if (!m_thread.Run(destroy))
        destroy();
}
