/*
 * Captures sound into lent buffers through a QAudioSource. Open makes the source. Start, on the
 * sound thread, starts it and connects readyRead to Pump. Pump fills the front held buffer and
 * hands each full one back through GiveBack. Reset and a failing device stop the capture and
 * return the held buffers through GiveBackAll, and Destroy stops and deletes the source. m_lock
 * guards m_running and the held list against AddBuffer calls from other threads.
 */
#include "qtsound/QtInputDevice.h"

#include <QAudioSource>
#include <QIODevice>

#include "qtsound/QtSoundThread.h"

QtInputDevice::QtInputDevice(QtSoundThread& thread, DeviceProc proc, void* instance)
    : QtSoundDevice(thread, proc, instance, kWimData)
{
}

QtInputDevice::~QtInputDevice()
{
    Close();
}

bool QtInputDevice::Open(const QAudioDevice& device, const QAudioFormat& format)
{
    if (device.isNull() || !device.isFormatSupported(format))
        return false;
    auto* source = new QAudioSource(device, format);
    QObject::connect(source, &QAudioSource::stateChanged, source, [this](QAudio::State state) {
        // A device that fails (unplugged, server gone) ends the capture as a stop would.
        if (state == QAudio::StoppedState && m_source != nullptr && m_source->error() != QAudio::NoError) {
            {
                std::lock_guard<std::mutex> hold(m_lock);
                m_running = false;
            }
            m_io = nullptr;
            GiveBackAll();
        }
    });
    // Set under m_lock, since AddBuffer reads it from other threads.
    std::lock_guard<std::mutex> hold(m_lock);
    m_source = source;
    return true;
}

bool QtInputDevice::AddBuffer(DeviceBuffer* buffer)
{
    if (!Hold(buffer))
        return false;
    QAudioSource* source;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Before Start, the buffer waits for Start's own Pump. On the sound thread, it is left to
        // a running Pump loop, which rereads the held list each turn, or to the next readyRead.
        if (!m_running || m_thread.IsCurrent())
            return true;
        source = m_source;
    }
    // Bytes the source already holds go into the new buffer without waiting for the next ones to arrive. The
    // call is dropped if the source is gone by then.
    QMetaObject::invokeMethod(
        source, [this] { Pump(); }, Qt::QueuedConnection);
    return true;
}

bool QtInputDevice::Start()
{
    bool started = false;
    m_thread.Run([this, &started] {
        if (m_source == nullptr)
            return;
        // start() returns the device to read captured bytes from; a null device or an error means
        // no capture, and m_running stays false.
        m_io = m_source->start();
        if (m_io == nullptr || m_source->error() != QAudio::NoError) {
            m_io = nullptr;
            return;
        }
        QObject::connect(m_io, &QIODevice::readyRead, m_source, [this] { Pump(); });
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_running = true;
        }
        started = true;
        // Fills buffers at once from bytes already waiting, rather than waiting for the next
        // readyRead.
        Pump();
    });
    return started;
}

void QtInputDevice::Pump()
{
    for (;;) {
        DeviceBuffer* buffer;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_running || m_held.empty() || m_io == nullptr)
                return;
            buffer = m_held.front();
        }
        const qint64 got =
            m_io->read(reinterpret_cast<char*>(buffer->data) + buffer->recorded, buffer->length - buffer->recorded);
        // Nothing is waiting; the next readyRead calls Pump again.
        if (got <= 0)
            return;
        buffer->recorded += static_cast<int>(got);
        if (buffer->recorded < buffer->length)
            continue;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // The lock was released during the read, so the front is checked again before it is
            // taken off.
            if (!m_held.empty() && m_held.front() == buffer)
                m_held.pop_front();
        }
        // Called outside m_lock, because the callback may call AddBuffer, which takes that lock.
        GiveBack(buffer);
    }
}

void QtInputDevice::Reset()
{
    m_thread.Run([this] {
        // What the source captured so far still goes into the buffer it was meant for.
        Pump();
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_running = false;
        }
        if (m_source != nullptr)
            m_source->stop();
        m_io = nullptr;
        GiveBackAll();
    });
}

void QtInputDevice::Destroy()
{
    QAudioSource* source;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        source = m_source;
        // Cleared under the lock so that AddBuffer posts no further calls to a source about to be
        // deleted.
        m_source = nullptr;
        m_running = false;
    }
    m_io = nullptr;
    if (source != nullptr) {
        source->stop();
        delete source;
    }
}
