/*
 * Simulates a sound system for the tests. FakeSoundBackend keeps named input and output lists with
 * stable ids and opens FakeSoundDevice objects. Each device runs one worker thread that takes
 * queued buffers in order and returns them through the caller's callback. All of a device's state
 * sits under one mutex and one condition variable, shared by the worker and the test-facing calls,
 * which wait on it for turns, resets, capture ends and playback. The backend installs itself when
 * constructed and puts the earlier backend back when destroyed, so its lifetime brackets a test.
 */
#include "tests/audio/FakeSoundBackend.h"

#include <algorithm>
#include <chrono>
#include <cstring>

// Early first applies only to output; an input device ignores it. The live counter is shared with
// the backend, so LiveDevices falls when the owner destroys the device. The worker starts last,
// after every member it reads is set.
FakeSoundDevice::FakeSoundDevice(bool input, const WaveFormat& format, DeviceProc proc, void* instance,
                                 bool freeRunning, bool earlyFirst, std::shared_ptr<std::atomic<int>> live)
    : m_input(input), m_format(format), m_proc(proc), m_instance(instance), m_freeRunning(freeRunning),
      m_live(std::move(live)), m_earlyFirst(earlyFirst && !input)
{
    ++*m_live;
    m_thread = std::thread([this] { Run(); });
}

// Close joins the worker before the counter drops, so a device no longer counted has no thread
// left to call the callback.
FakeSoundDevice::~FakeSoundDevice()
{
    Close();
    --*m_live;
}

// Refuses buffers while closing, null ones and empty ones. A buffer the device already holds is
// still queued again and only counted in DoubleHandOvers. Output devices that are not free running
// copy the bytes here, so HandedOver shows the contents at hand-over even if the caller rewrites
// the buffer before it plays.
bool FakeSoundDevice::AddBuffer(DeviceBuffer* buffer)
{
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_closing || buffer == nullptr || buffer->length <= 0)
        return false;
    if (std::find(m_held.begin(), m_held.end(), buffer) != m_held.end())
        ++m_doubleHandOvers;
    buffer->recorded = 0;
    buffer->flags = kBufferQueued;
    m_held.push_back(buffer);
    if (!m_input && !m_freeRunning)
        m_handed.emplace_back(buffer->data, buffer->data + buffer->length);
    m_changed.notify_all();
    if (m_earlyFirst) {
        // The first buffer comes back, and its callback runs, before this call returns.
        m_earlyFirst = false;
        m_earlyPending = true;
        // Waits with the lock released until the worker has given the buffer back and cleared
        // m_earlyPending. The worker takes this buffer without a Turn because its wake condition
        // accepts m_earlyPending.
        m_changed.wait(hold, [this] { return !m_earlyPending || m_closing; });
    }
    return true;
}

// Only input devices wait for Start before handing buffers back; output devices play as soon as
// they hold buffers and have leave. Returns false once closing, even though m_started is set.
bool FakeSoundDevice::Start()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_startFailing)
        return false;
    m_started = true;
    m_changed.notify_all();
    return !m_closing;
}

// Blocks until the worker has given every held buffer back and cleared m_resetWanted. On a closing
// device it returns at once, because that worker no longer answers.
void FakeSoundDevice::Reset()
{
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_closing)
        return;
    m_resetWanted = true;
    m_changed.notify_all();
    m_changed.wait(hold, [this] { return !m_resetWanted; });
}

// The flag is set under the lock but the join happens outside it, because the worker needs the
// lock to see m_closing and return. Buffers still held afterwards are dropped without any
// callback.
void FakeSoundDevice::Close()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_closing = true;
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> hold(m_lock);
    m_held.clear();
}

// Counts add up, so Turn(2) while one turn is still pending waits for three hand-backs. Each
// hand-back other than the early first buffer takes one off the count. A timeout returns false but
// leaves the remaining count in place for later buffers.
bool FakeSoundDevice::Turn(int count)
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_turnsWanted += count;
    m_changed.notify_all();
    return m_changed.wait_for(hold, std::chrono::seconds(5), [this] { return m_turnsWanted == 0 || m_closing; }) &&
           m_turnsWanted == 0;
}

void FakeSoundDevice::SetStartFailing(bool on)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_startFailing = on;
}

// Shares the worker's reset path: held buffers come back, input ones with half their length
// recorded, and the device stays stopped afterwards.
void FakeSoundDevice::EndCapture()
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_endWanted = true;
    m_changed.notify_all();
    m_changed.wait(hold, [this] { return !m_endWanted || m_closing; });
}

// Each reader copies under the lock, so the test gets a consistent snapshot while the worker is
// still running.
std::vector<std::vector<uint8_t>> FakeSoundDevice::Played()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_played;
}

int FakeSoundDevice::SilentTurns()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_silent;
}

std::vector<std::vector<uint8_t>> FakeSoundDevice::HandedOver()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_handed;
}

std::vector<std::vector<uint8_t>> FakeSoundDevice::PlayLog()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_playLog;
}

int FakeSoundDevice::DoubleHandOvers()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_doubleHandOvers;
}

// Waits up to ten seconds. The counts are checked again after the wait, so a close or a timeout
// before both counts are reached returns false.
bool FakeSoundDevice::WaitForPlayed(size_t sounding, int silent)
{
    std::unique_lock<std::mutex> hold(m_lock);
    const auto played = [&] { return m_played.size() >= sounding && m_silent >= silent; };
    return m_changed.wait_for(hold, std::chrono::seconds(10), [&] { return played() || m_closing; }) && played();
}

// Frame numbers carry on across buffers through m_nextFrame. With blockAlign 2, frame 258 gets
// bytes 0x02 0x01; with blockAlign 6, the last two bytes of each frame are zero. A blockAlign of 0
// counts as 1. Bytes after the last whole frame keep their old contents: length 10 with align 4
// fills two frames.
void FakeSoundDevice::Fill(DeviceBuffer* buffer)
{
    const int align = std::max<int>(m_format.blockAlign, 1);
    const int frames = buffer->length / align;
    for (int k = 0; k < frames; ++k) {
        const uint64_t frame = m_nextFrame + static_cast<uint64_t>(k);
        uint8_t bytes[4] = {static_cast<uint8_t>(frame), static_cast<uint8_t>(frame >> 8),
                            static_cast<uint8_t>(frame >> 16), static_cast<uint8_t>(frame >> 24)};
        uint8_t* out = buffer->data + static_cast<ptrdiff_t>(k) * align;
        std::memcpy(out, bytes, static_cast<size_t>(std::min(align, 4)));
        if (align > 4)
            std::memset(out + 4, 0, static_cast<size_t>(align - 4));
    }
    m_nextFrame += static_cast<uint64_t>(frames);
}

// Marks the buffer done and reports it as input data or output done, with the buffer pointer as
// the first message parameter. Run calls this without the lock, so the callback can queue the
// buffer again through AddBuffer.
void FakeSoundDevice::GiveBack(DeviceBuffer* buffer, int recorded)
{
    buffer->recorded = recorded;
    buffer->flags = kBufferDone;
    m_proc(this, m_input ? kWimData : kWomDone, m_instance, reinterpret_cast<uintptr_t>(buffer), 0);
}

// The worker wakes for a close, reset or end. It also wakes when it is running, holds a buffer and
// has leave to hand one back: free running, a pending turn or the early first buffer. Input
// devices run only after Start. Any device stops for good after a reset or end, since nothing here
// clears m_stopped.
void FakeSoundDevice::Run()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_changed.wait(hold, [this] {
            const bool running = !m_stopped && (!m_input || m_started);
            return m_closing || m_resetWanted || m_endWanted ||
                   (running && !m_held.empty() && (m_freeRunning || m_turnsWanted > 0 || m_earlyPending));
        });
        if (m_closing)
            return;
        if (m_resetWanted || m_endWanted) {
            // Everything held comes back, a capture buffer with half of it recorded; later buffers wait.
            std::deque<DeviceBuffer*> held;
            // Swapping the queue out before unlocking lets the callbacks queue buffers again;
            // those stay held because m_stopped is already set.
            held.swap(m_held);
            m_stopped = true;
            hold.unlock();
            for (DeviceBuffer* buffer : held)
                GiveBack(buffer, m_input ? buffer->length / 2 : 0);
            hold.lock();
            m_resetWanted = false;
            m_endWanted = false;
            m_changed.notify_all();
            continue;
        }
        DeviceBuffer* buffer = m_held.front();
        m_held.pop_front();
        if (m_input) {
            Fill(buffer);
        } else {
            // A buffer counts as silent only when every byte is zero. Silent buffers are counted,
            // not stored, so Played holds only sounding ones.
            const bool silent =
                std::all_of(buffer->data, buffer->data + buffer->length, [](uint8_t b) { return b == 0; });
            if (silent)
                ++m_silent;
            else
                m_played.emplace_back(buffer->data, buffer->data + buffer->length);
            if (!m_freeRunning)
                m_playLog.emplace_back(buffer->data, buffer->data + buffer->length);
        }
        // Read before unlocking, because the early first buffer must not use up a turn the test
        // asked for; this records whether this hand-back was that buffer.
        const bool early = m_earlyPending;
        hold.unlock();
        GiveBack(buffer, m_input ? buffer->length : 0);
        // A free-running output device would spin on silence; let the writer in.
        if (m_freeRunning && !m_input)
            std::this_thread::yield();
        hold.lock();
        if (early)
            m_earlyPending = false;
        else if (m_turnsWanted > 0)
            --m_turnsWanted;
        m_changed.notify_all();
    }
}

// Inputs are built before outputs, so their ids come first: inputs {"Mic"} and outputs {"Speaker"}
// get fake-device-0 and fake-device-1. Install returns the backend it replaces, which the
// destructor puts back.
FakeSoundBackend::FakeSoundBackend(std::vector<std::string> inputs, std::vector<std::string> outputs)
    : m_inputs(Entries(inputs, {})), m_outputs(Entries(outputs, {}))
{
    m_previous = ISoundBackend::Install(this);
}

FakeSoundBackend::~FakeSoundBackend()
{
    ISoundBackend::Install(m_previous);
}

std::unique_ptr<ISoundDevice> FakeSoundBackend::OpenIn(const SoundDeviceEntry& device, const WaveFormat& format,
                                                       DeviceProc proc, void* instance)
{
    return Open(true, device, format, proc, instance);
}

std::unique_ptr<ISoundDevice> FakeSoundBackend::OpenOut(const SoundDeviceEntry& device, const WaveFormat& format,
                                                        DeviceProc proc, void* instance)
{
    return Open(false, device, format, proc, instance);
}

// Matches by id, not by name, so an entry listed before a list change still opens if its name
// survived the change. Refusal or an unknown id gives null and leaves the last-opened details
// untouched. The backend's current settings are copied into the device, so later Set calls affect
// only devices opened afterwards.
std::unique_ptr<ISoundDevice> FakeSoundBackend::Open(bool input, const SoundDeviceEntry& device,
                                                     const WaveFormat& format, DeviceProc proc, void* instance)
{
    const std::vector<SoundDeviceEntry>& list = input ? m_inputs : m_outputs;
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&device](const SoundDeviceEntry& entry) { return entry.id == device.id; });
    if (m_refusing || found == list.end())
        return nullptr;
    m_lastNumber = static_cast<int>(found - list.begin());
    m_lastName = found->name;
    m_lastFormat = format;
    auto opened = std::make_unique<FakeSoundDevice>(input, format, proc, instance, m_freeRunning, m_earlyFirst, m_live);
    opened->SetStartFailing(m_startFailing);
    m_opened.push_back(opened.get());
    return opened;
}

void FakeSoundBackend::ChangeListsAfterNextListing(std::vector<std::string> inputs, std::vector<std::string> outputs)
{
    m_changeAfterListing = true;
    m_nextInputs = std::move(inputs);
    m_nextOutputs = std::move(outputs);
}

// Copies the list before applying a pending change. The listing that triggers the change still
// shows the old devices, and the next listing shows the new ones.
std::vector<SoundDeviceEntry> FakeSoundBackend::Listed(const std::vector<SoundDeviceEntry>& list)
{
    std::vector<SoundDeviceEntry> listed = list;
    if (m_changeAfterListing) {
        m_changeAfterListing = false;
        // Each list is rebuilt against its own old entries. A name kept in the same list keeps its
        // id, while a name moving from inputs to outputs gets a new one.
        m_inputs = Entries(m_nextInputs, m_inputs);
        m_outputs = Entries(m_nextOutputs, m_outputs);
    }
    return listed;
}

// A name found in before keeps that entry's id; any other name takes the next fake-device-N.
// Duplicate names found in before all take the first match's id, while duplicates not found get
// distinct ids.
std::vector<SoundDeviceEntry> FakeSoundBackend::Entries(const std::vector<std::string>& names,
                                                        const std::vector<SoundDeviceEntry>& before)
{
    std::vector<SoundDeviceEntry> entries;
    for (const std::string& name : names) {
        const auto kept = std::find_if(before.begin(), before.end(),
                                       [&name](const SoundDeviceEntry& entry) { return entry.name == name; });
        entries.push_back({name, kept != before.end() ? kept->id : "fake-device-" + std::to_string(m_nextId++)});
    }
    return entries;
}
