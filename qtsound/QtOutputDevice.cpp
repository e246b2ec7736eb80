/*
 * Plays lent buffers through a QAudioSink that pulls from a QtSoundFeed. Open makes both, and the
 * first AddBuffer starts the sink on the sound thread. The sink's reads end in Feed, which copies
 * from the front buffer at m_offset and gives each fully taken buffer back. Reset sets m_stopped,
 * after which Feed copies nothing and AddBuffer starts nothing.
 */
#include "qtsound/QtOutputDevice.h"

#include <QAudioSink>
#include <algorithm>
#include <cstring>

#include "qtsound/QtSoundFeed.h"
#include "qtsound/QtSoundThread.h"

QtOutputDevice::QtOutputDevice(QtSoundThread& thread, DeviceProc proc, void* instance)
    : QtSoundDevice(thread, proc, instance, kWomDone)
{
}

QtOutputDevice::~QtOutputDevice()
{
    Close();
}

bool QtOutputDevice::Open(const QAudioDevice& device, const QAudioFormat& format)
{
    if (device.isNull() || !device.isFormatSupported(format))
        return false;
    auto* feed = new QtSoundFeed(*this);
    // Opened Unbuffered, so QIODevice keeps no read-ahead of its own over the feed.
    feed->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    auto* sink = new QAudioSink(device, format);
    std::lock_guard<std::mutex> hold(m_lock);
    m_feed = feed;
    m_sink = sink;
    return true;
}

bool QtOutputDevice::AddBuffer(DeviceBuffer* buffer)
{
    if (!Hold(buffer))
        return false;
    QAudioSink* sink;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_started || m_stopped)
            return true;
        m_started = true;
        sink = m_sink;
    }
    auto start = [this] {
        if (m_sink != nullptr && m_feed != nullptr)
            m_sink->start(m_feed);
    };
    // From any other thread, the start is queued with the sink as its context, so the call is
    // dropped if the sink is deleted first.
    if (m_thread.IsCurrent())
        start();
    else
        QMetaObject::invokeMethod(sink, start, Qt::QueuedConnection);
    return true;
}

// The sink starts with the first buffer, so Start only reports whether the device is still open.
bool QtOutputDevice::Start()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return !m_closed;
}

qint64 QtOutputDevice::Feed(char* data, qint64 maxSize)
{
    qint64 copied = 0;
    while (copied < maxSize) {
        DeviceBuffer* buffer;
        int from;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_held.empty() || m_stopped || m_closed)
                break;
            buffer = m_held.front();
            from = m_offset;
        }
        // With maxSize 4096 and 2000 bytes left in the front buffer, 2000 are taken, the buffer
        // goes back, and the loop goes on into the next buffer.
        const qint64 take = std::min<qint64>(maxSize - copied, buffer->length - from);
        std::memcpy(data + copied, buffer->data + from, static_cast<size_t>(take));
        copied += take;
        bool done = false;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_offset = from + static_cast<int>(take);
            if (m_offset >= buffer->length) {
                m_held.pop_front();
                m_offset = 0;
                done = true;
            }
        }
        if (done)
            GiveBack(buffer);
    }
    return copied;
}

qint64 QtOutputDevice::Waiting()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Starts negative to leave out the bytes already taken from the front buffer: two 1000-byte
    // buffers at offset 300 give 1700.
    qint64 bytes = -m_offset;
    for (const DeviceBuffer* buffer : m_held)
        bytes += buffer->length;
    return std::max<qint64>(bytes, 0);
}

void QtOutputDevice::Reset()
{
    m_thread.Run([this] {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stopped = true;
            m_offset = 0;
        }
        if (m_sink != nullptr)
            m_sink->stop();
        GiveBackAll();
    });
}

void QtOutputDevice::Destroy()
{
    QAudioSink* sink;
    QtSoundFeed* feed;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        sink = m_sink;
        feed = m_feed;
        m_sink = nullptr;
        m_feed = nullptr;
        m_offset = 0;
    }
    if (sink != nullptr) {
        // The sink is stopped and deleted before the feed it reads from.
        sink->stop();
        delete sink;
    }
    delete feed;
}
