// CSound's sound-device side: capture into a ring and playback from a queue through the current sound backend.
// The file side is in Sound.cpp.
#include "audio/Sound.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "audio/DebugTrace.h"
#include "audio/ISoundBackend.h"

namespace {

// Device buffers: half a second per capture buffer, a ring of three of them, a fifth of a second per playback buffer.
constexpr double kCaptureSeconds = 0.5;
constexpr int kRingBuffers = 3;
constexpr double kPlaySeconds = 0.2;

// Device buffer lengths are whole samples: a ring fed with half a sample would hand out every later value split
// across two samples.
int64_t WholeBlocks(double seconds, int64_t bytesPerSecond, int64_t blockAlign)
{
    const auto bytes = static_cast<int64_t>(static_cast<double>(bytesPerSecond) * seconds);
    return bytes - bytes % blockAlign;
}

} // namespace

bool CSound::SetDeviceFormat(int ch, int bit, int smpl)
{
    if (ch < 1 || ch > 0xFFFF || bit < 8 || bit > 0xFFFF || smpl < 1)
        return false;
    const int64_t align = int64_t{ch} * bit / 8;
    const int64_t perSecond = align * smpl;
    if (align > 0xFFFF || perSecond > UINT32_MAX)
        return false;
    m_wfx = WaveFormat{};
    m_wfx.formatTag = 1;
    m_wfx.channels = static_cast<uint16_t>(ch);
    m_wfx.samplesPerSec = static_cast<uint32_t>(smpl);
    m_wfx.avgBytesPerSec = static_cast<uint32_t>(perSecond);
    m_wfx.blockAlign = static_cast<uint16_t>(align);
    m_wfx.bitsPerSample = static_cast<uint16_t>(bit);
    m_wfx.extraSize = 0;
    return true;
}

bool CSound::OpenCapture(const std::string& name, int ch, int bit, int smpl)
{
    FinishAny();
    const WavHeader header = BuildWavHeader(ch, bit, smpl);
    // The device is opened as this one listing found it: a device plugged in or out before the open moves the
    // others in the list, and a number alone would then name another one.
    const std::vector<SoundDeviceEntry> devices = ISoundBackend::Current().InDevices();
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [&name](const SoundDeviceEntry& device) { return device.name == name; });
    if (found == devices.end())
        return false;
    m_hWaveIn.reset();
    m_devIndex = static_cast<int>(found - devices.begin());
    if (!SetDeviceFormat(ch, bit, smpl))
        return false;
    const int64_t length = WholeBlocks(kCaptureSeconds, m_wfx.avgBytesPerSec, m_wfx.blockAlign);
    if (length < m_wfx.blockAlign || length * kRingBuffers > INT_MAX)
        return false;

    std::unique_ptr<ISoundDevice> device = ISoundBackend::Current().OpenIn(*found, m_wfx, &CSound::WaveInProc, this);
    if (!device)
        return false;
    SetUpBuffers(m_capBuf, static_cast<int>(length));
    AllocRing(static_cast<int>(length) * kRingBuffers);
    m_wavh = header;
    m_hWaveIn = std::move(device);
    // The mode is set before the device starts: a buffer that came back before it would be taken for the end.
    m_mode = ModeCapture;
    if (!m_hWaveIn->AddBuffer(m_curHdr) || !m_hWaveIn->Start()) {
        // Out of the mode first: the buffer the device gives back as it stops ends a capture that never ran, so
        // the callback must neither store it nor trace its end.
        m_mode = ModeIdle;
        CloseCapture();
        return false;
    }
    return true;
}

void CSound::SetUpBuffers(std::unique_ptr<uint8_t[]> (&storage)[2], int length)
{
    // Zeroed, so a playback buffer starts as silence.
    for (int i = 0; i < 2; ++i) {
        storage[i] = std::make_unique<uint8_t[]>(static_cast<size_t>(length));
        m_hdr[i] = DeviceBuffer{storage[i].get(), length, 0, 0};
    }
    m_curHdr = &m_hdr[0];
}

void CSound::ReleaseBuffers(std::unique_ptr<uint8_t[]> (&storage)[2])
{
    m_curHdr = nullptr;
    for (int i = 0; i < 2; ++i) {
        m_hdr[i] = DeviceBuffer{};
        storage[i].reset();
    }
}

void CSound::CloseCapture()
{
    if (m_hWaveIn) {
        // The device hands back the buffer it holds, cut short, which ends the circulation.
        m_hWaveIn->Reset();
        if (m_curHdr != nullptr)
            m_curHdr->flags = 0;
        m_hWaveIn->Close();
        m_hWaveIn.reset();
    }
    ReleaseBuffers(m_capBuf);
    AllocRing(0);
    m_mode = ModeIdle;
}

void CSound::AllocRing(int size)
{
    std::lock_guard<std::mutex> hold(m_ringLock);
    m_ring = size > 0 ? std::make_unique<uint8_t[]>(static_cast<size_t>(size)) : nullptr;
    m_ringSize = size > 0 ? size : 0;
    m_ringRead = 0;
    m_ringWrite = 0;
}

void CSound::WaveInProc(ISoundDevice* device, unsigned message, void* instance, uintptr_t, uintptr_t)
{
    auto* sound = static_cast<CSound*>(instance);
    if (sound == nullptr || sound->m_mode != ModeCapture || message != kWimData)
        return;
    DeviceBuffer* current = sound->m_curHdr;
    if (current != nullptr && current->recorded == current->length) {
        sound->RingWrite(current->data, current->recorded);
        sound->m_curHdr = current == &sound->m_hdr[0] ? &sound->m_hdr[1] : &sound->m_hdr[0];
        sound->m_curHdr->recorded = 0;
        sound->m_curHdr->flags = 0;
        device->AddBuffer(sound->m_curHdr);
        return;
    }
    KOLVANE_DEBUG_TRACE("wave end\n");
}

int CSound::RingWrite(const uint8_t* bytes, int count)
{
    if (bytes == nullptr || count <= 0)
        return 0;
    std::lock_guard<std::mutex> hold(m_ringLock);
    const int size = m_ringSize;
    if (size <= 0 || !m_ring)
        return 0;
    // Only the newest ring-full of a longer write could survive it.
    const int skipped = count > size ? count - size : 0;
    const uint8_t* from = bytes + skipped;
    const int len = count - skipped;

    int waiting = m_ringWrite - m_ringRead;
    if (waiting < 0)
        waiting += size;
    const bool overflow = size - waiting <= len;
    const int tail = size - m_ringWrite;
    if (len <= tail) {
        std::memcpy(m_ring.get() + m_ringWrite, from, static_cast<size_t>(len));
        m_ringWrite = (m_ringWrite + len) % size;
    } else {
        std::memcpy(m_ring.get() + m_ringWrite, from, static_cast<size_t>(tail));
        std::memcpy(m_ring.get(), from + tail, static_cast<size_t>(len - tail));
        m_ringWrite = len - tail;
    }
    if (overflow) {
        // The oldest bytes go, a whole sample at a time, so the reader stays on sample boundaries.
        const int drop = std::clamp<int>(m_wfx.blockAlign, 1, size - 1);
        m_ringRead = (m_ringWrite + drop) % size;
    }
    return count;
}

int CSound::RingRead(uint8_t* bytes, int count)
{
    if (bytes == nullptr || count <= 0)
        return 0;
    std::lock_guard<std::mutex> hold(m_ringLock);
    const int size = m_ringSize;
    if (size <= 0 || !m_ring)
        return 0;
    int waiting = m_ringWrite - m_ringRead;
    if (waiting < 0)
        waiting += size;
    const int len = std::min(count, waiting);
    if (m_ringWrite >= m_ringRead) {
        std::memcpy(bytes, m_ring.get() + m_ringRead, static_cast<size_t>(len));
        m_ringRead += len;
    } else {
        const int tail = size - m_ringRead;
        if (len <= tail) {
            std::memcpy(bytes, m_ring.get() + m_ringRead, static_cast<size_t>(len));
            m_ringRead = (m_ringRead + len) % size;
        } else {
            std::memcpy(bytes, m_ring.get() + m_ringRead, static_cast<size_t>(tail));
            std::memcpy(bytes + tail, m_ring.get(), static_cast<size_t>(len - tail));
            m_ringRead = len - tail;
        }
    }
    return len;
}

int CSound::RingCount()
{
    std::lock_guard<std::mutex> hold(m_ringLock);
    const int waiting = m_ringWrite - m_ringRead;
    return waiting < 0 ? waiting + m_ringSize : waiting;
}

bool CSound::OpenPlay(int dev, int ch, int bit, int smpl)
{
    FinishAny();
    const WavHeader header = BuildWavHeader(ch, bit, smpl);
    // As for capture, the device opened is the one this listing shows at that number.
    const std::vector<SoundDeviceEntry> devices = ISoundBackend::Current().OutDevices();
    if (dev < 0 || static_cast<size_t>(dev) >= devices.size())
        return false;
    m_hWaveOut.reset();
    m_devIndex = dev;
    if (!SetDeviceFormat(ch, bit, smpl))
        return false;
    const int64_t length = WholeBlocks(kPlaySeconds, m_wfx.avgBytesPerSec, m_wfx.blockAlign);
    if (length < m_wfx.blockAlign || length > INT_MAX)
        return false;

    std::unique_ptr<ISoundDevice> device =
        ISoundBackend::Current().OpenOut(devices[static_cast<size_t>(dev)], m_wfx, &CSound::WaveOutProc, this);
    if (!device)
        return false;
    SetUpBuffers(m_playBuf, static_cast<int>(length));
    m_wavh = header;
    m_hWaveOut = std::move(device);
    // Ready before the first buffer goes: one played back before the mode was set would never be refilled.
    m_mode = ModePlay;
    if (!m_hWaveOut->AddBuffer(&m_hdr[0]) || !m_hWaveOut->AddBuffer(&m_hdr[1])) {
        StopPlay();
        return false;
    }
    return true;
}

void CSound::StopPlay()
{
    if (m_hWaveOut) {
        m_hWaveOut->Close();
        m_hWaveOut.reset();
    }
    ReleaseBuffers(m_playBuf);
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        m_playQueue.clear();
    }
    if (m_mode == ModePlay)
        m_mode = ModeIdle;
}

void CSound::WaveOutProc(ISoundDevice* device, unsigned message, void* instance, uintptr_t param1, uintptr_t)
{
    auto* sound = static_cast<CSound*>(instance);
    if (sound == nullptr || sound->m_mode != ModePlay || message != kWomDone)
        return;
    // The buffer refilled is the one the device gave back, never the next in turn: the device starts with the
    // first buffer and may give it back before OpenPlay has handed it the second, and refilling by turn would
    // then write into the second while the device still holds it and hand it over twice.
    auto* const returned = reinterpret_cast<DeviceBuffer*>(param1);
    if (returned != &sound->m_hdr[0] && returned != &sound->m_hdr[1])
        return;
    DeviceBuffer& buffer = *returned;
    const auto length = static_cast<size_t>(buffer.length);
    {
        std::lock_guard<std::mutex> hold(sound->m_queueLock);
        std::vector<uint8_t>& queue = sound->m_playQueue;
        if (queue.size() > length) {
            std::memcpy(buffer.data, queue.data(), length);
            queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(length));
        } else {
            std::memset(buffer.data, 0, length);
        }
    }
    buffer.flags = 0;
    device->AddBuffer(&buffer);
}
