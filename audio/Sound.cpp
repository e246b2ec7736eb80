#include "audio/Sound.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>

#include "audio/DebugTrace.h"
#include "audio/ISoundBackend.h"
#include "decode/Console.h"

namespace {

constexpr size_t kHeaderBytes = 44;
// The data size stops growing here, so that the RIFF size (data size + 36) still fits its 32 bits; a reader that
// meets it reads on to the end of the file, which is what this class's reader does anyway.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;
constexpr size_t kScratchBytes = 64 * 1024;
// Device buffers: half a second per capture buffer, a ring of three of them, a fifth of a second per playback buffer.
constexpr double kCaptureSeconds = 0.5;
constexpr int kRingBuffers = 3;
constexpr double kPlaySeconds = 0.2;

uint16_t Get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

WavHeader DecodeHeader(const uint8_t* raw)
{
    WavHeader h{};
    std::memcpy(h.riff, raw + 0, 4);
    h.riffSize = Get32(raw + 4);
    std::memcpy(h.wave, raw + 8, 4);
    std::memcpy(h.fmt, raw + 12, 4);
    h.fmtSize = Get32(raw + 16);
    h.formatTag = Get16(raw + 20);
    h.channels = Get16(raw + 22);
    h.sampleRate = Get32(raw + 24);
    h.byteRate = Get32(raw + 28);
    h.blockAlign = Get16(raw + 32);
    h.bitsPerSample = Get16(raw + 34);
    std::memcpy(h.data, raw + 36, 4);
    h.dataSize = static_cast<int32_t>(Get32(raw + 40));
    return h;
}

void EncodeHeader(const WavHeader& h, uint8_t* raw)
{
    std::memcpy(raw + 0, h.riff, 4);
    Put32(raw + 4, h.riffSize);
    std::memcpy(raw + 8, h.wave, 4);
    std::memcpy(raw + 12, h.fmt, 4);
    Put32(raw + 16, h.fmtSize);
    Put16(raw + 20, h.formatTag);
    Put16(raw + 22, h.channels);
    Put32(raw + 24, h.sampleRate);
    Put32(raw + 28, h.byteRate);
    Put16(raw + 32, h.blockAlign);
    Put16(raw + 34, h.bitsPerSample);
    std::memcpy(raw + 36, h.data, 4);
    Put32(raw + 40, static_cast<uint32_t>(h.dataSize));
}

// The header OpenWrite writes and the device modes keep. The rates are worked out in 32-bit signed arithmetic as
// the file format has always had them, with the wrap of out-of-range arguments made explicit.
WavHeader BuildHeader(int ch, int bit, int smpl)
{
    WavHeader h{};
    std::memcpy(h.riff, "RIFF", 4);
    h.riffSize = 36;
    std::memcpy(h.wave, "WAVE", 4);
    std::memcpy(h.fmt, "fmt ", 4);
    h.fmtSize = 16;
    h.formatTag = 1;
    h.channels = static_cast<uint16_t>(ch);
    h.sampleRate = static_cast<uint32_t>(smpl);
    const uint32_t rateBits =
        static_cast<uint32_t>(smpl) * static_cast<uint32_t>(ch) * static_cast<uint32_t>(bit);
    h.byteRate = static_cast<uint32_t>(static_cast<int32_t>(rateBits) / 8);
    const uint32_t frameBits = static_cast<uint32_t>(ch) * static_cast<uint32_t>(bit);
    h.blockAlign = static_cast<uint16_t>(static_cast<int32_t>(frameBits) / 8);
    h.bitsPerSample = static_cast<uint16_t>(bit);
    std::memcpy(h.data, "data", 4);
    h.dataSize = 0;
    return h;
}

// Opens name for this object's use alone. Only plain files are taken: a FIFO would block the caller for good and a
// device such as /dev/zero never ends. Returns -1 when the file can't be opened or another opener holds it.
int OpenExclusive(const std::string& name, int flags)
{
    if (name.find('\0') != std::string::npos)
        return -1;
    int fd;
    do
        fd = ::open(name.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st {};
    int locked = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        do
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
    }
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (locked != 0 || fileFlags < 0 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until count bytes arrived, the file ended or a read failed. Returns the bytes read; failed tells a failing
// read apart from the end of the file.
size_t ReadFull(int fd, void* buffer, size_t count, bool& failed)
{
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    failed = false;
    while (done < count) {
        const ssize_t got = ::read(fd, out + done, count - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            failed = true;
            break;
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

// Writes all count bytes at offset (or at the current position when offset is negative). Returns false when a
// write fails or the file takes no more.
bool WriteFull(int fd, const void* buffer, size_t count, off_t offset)
{
    const auto* in = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t put = offset < 0 ? ::write(fd, in + done, count - done)
                                       : ::pwrite(fd, in + done, count - done, offset + static_cast<off_t>(done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (put == 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

void FromLittleEndian(int16_t* samples, size_t count)
{
    if constexpr (std::endian::native != std::endian::little) {
        for (size_t i = 0; i < count; ++i) {
            const auto* p = reinterpret_cast<const uint8_t*>(samples + i);
            samples[i] = static_cast<int16_t>(Get16(p));
        }
    }
    (void)samples;
    (void)count;
}

void FillMono(uint8_t* out, size_t first, size_t count, const void* source)
{
    const auto* samples = static_cast<const int16_t*>(source) + first;
    for (size_t i = 0; i < count; ++i)
        Put16(out + 2 * i, static_cast<uint16_t>(samples[i]));
}

struct StereoSource {
    const int16_t* left;
    const int16_t* right;
};

void FillStereo(uint8_t* out, size_t first, size_t count, const void* source)
{
    const auto* stereo = static_cast<const StereoSource*>(source);
    for (size_t i = 0; i < count; ++i) {
        Put16(out + 4 * i, static_cast<uint16_t>(stereo->left[first + i]));
        Put16(out + 4 * i + 2, static_cast<uint16_t>(stereo->right[first + i]));
    }
}

template <class T>
struct StereoTarget {
    T* left;
    T* right;
};

// Splits count frames of 16-bit little-endian left/right values into the target's arrays from frame first on.
template <class T>
void StoreStereo(const uint8_t* bytes, size_t align, size_t first, size_t count, void* target)
{
    auto* stereo = static_cast<StereoTarget<T>*>(target);
    for (size_t i = 0; i < count; ++i) {
        stereo->left[first + i] = static_cast<T>(static_cast<int16_t>(Get16(bytes + i * align)));
        stereo->right[first + i] = static_cast<T>(static_cast<int16_t>(Get16(bytes + i * align + 2)));
    }
}

// Device buffer lengths are whole samples: a ring fed with half a sample would hand out every later value split
// across two samples.
int64_t WholeBlocks(double seconds, int64_t bytesPerSecond, int64_t blockAlign)
{
    const auto bytes = static_cast<int64_t>(static_cast<double>(bytesPerSecond) * seconds);
    return bytes - bytes % blockAlign;
}

} // namespace

CSound::CSound()
{
    // std::mutex cannot fail to come into being, so both locks always exist.
}

CSound::~CSound()
{
    // The output device goes first, and with it every callback that could still touch the buffers.
    if (m_hWaveOut)
        StopPlay();
    Close();
}

void CSound::FinishAny()
{
    // Close leaves playback running; a new Open must not, or the old device would go on using buffers the new
    // mode frees or replaces.
    if (m_mode == ModePlay || m_hWaveOut)
        StopPlay();
    if (m_mode != ModeIdle)
        Close();
}

bool CSound::OpenRead(const std::string& name, int& ch, int& bit, int& smpl, int64_t& size)
{
    FinishAny();
    const int fd = OpenExclusive(name, O_RDONLY);
    if (fd < 0)
        return false;
    uint8_t raw[kHeaderBytes] = {};
    bool failed = false;
    const size_t got = ReadFull(fd, raw, sizeof raw, failed);
    const WavHeader header = DecodeHeader(raw);
    // The sample count divides by bytes per sample and reading by the block align: a header that makes either
    // zero describes no samples this class could hand out.
    if (failed || got < kHeaderBytes || header.bitsPerSample < 8 || header.blockAlign == 0) {
        ::close(fd);
        return false;
    }
    m_hFile = fd;
    m_wavh = header;
    m_dataStart = static_cast<int64_t>(kHeaderBytes);
    m_dataEnd = m_dataStart + static_cast<int64_t>(header.dataSize);
    m_mode = ModeReadFile;

    ch = header.channels;
    bit = header.bitsPerSample;
    smpl = static_cast<int>(header.sampleRate);
    size = static_cast<int64_t>(header.dataSize / (bit / 8));
    return true;
}

bool CSound::IsReadableMono() const
{
    // A block narrower than the 2 bytes of a sample would make a read hand out bytes it never read.
    return m_wavh.channels == 1 && m_wavh.bitsPerSample == 16 && m_wavh.blockAlign >= 2;
}

int CSound::ReadMono(int16_t* samples, int n)
{
    if (!IsReadableMono() || samples == nullptr || n <= 0)
        return 0;
    if (m_mode == ModeCapture) {
        const int wanted = static_cast<int>(std::min<int64_t>(int64_t{2} * n, INT_MAX - 1));
        const int got = RingRead(reinterpret_cast<uint8_t*>(samples), wanted);
        FromLittleEndian(samples, static_cast<size_t>(got / 2));
        return got / 2;
    }
    if (m_mode != ModeReadFile)
        return 0;
    const uint64_t align = m_wavh.blockAlign;
    const size_t sampleBytes = static_cast<size_t>(n) * 2;
    // The samples are read straight into the caller's array; a block wider than one sample (a header that says so)
    // has its other bytes read past, so the position moves by block align x n as the file format wants.
    bool failed = false;
    uint64_t got = ReadFull(m_hFile, samples, sampleBytes, failed);
    if (!failed && got == sampleBytes && align > 2) {
        const off_t before = ::lseek(m_hFile, 0, SEEK_CUR);
        SkipBytes((align - 2) * static_cast<uint64_t>(n));
        const off_t after = ::lseek(m_hFile, 0, SEEK_CUR);
        if (before >= 0 && after > before)
            got += static_cast<uint64_t>(after - before);
    }
    if (failed && got == 0) {
        KOLVANE_DEBUG_TRACE("");
        return 0;
    }
    const uint64_t stored = got / align;
    FromLittleEndian(samples, static_cast<size_t>(stored));
    return static_cast<int>(stored);
}

bool CSound::SkipMono(int64_t count)
{
    if (m_mode != ModeReadFile || !IsReadableMono())
        return false;
    if (count <= 0)
        return true;
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<uint64_t>(count), static_cast<uint64_t>(m_wavh.blockAlign), &bytes))
        bytes = UINT64_MAX;
    return SkipBytes(bytes);
}

bool CSound::SkipBytes(uint64_t bytes)
{
    struct stat st {};
    const off_t here = ::lseek(m_hFile, 0, SEEK_CUR);
    if (here < 0 || ::fstat(m_hFile, &st) != 0)
        return false;
    // Reading stops at the end of the file, and never moves a position that is already past it.
    if (here >= st.st_size)
        return true;
    const uint64_t left = static_cast<uint64_t>(st.st_size - here);
    const off_t target = here + static_cast<off_t>(std::min(bytes, left));
    return ::lseek(m_hFile, target, SEEK_SET) == target;
}

bool CSound::OpenWrite(const std::string& name, int ch, int bit, int smpl)
{
    FinishAny();
    const WavHeader header = BuildHeader(ch, bit, smpl);
    for (const std::string& device : GetOutDevNames()) {
        if (device == name)
            return true;
    }
    // Not truncated at open: a file that another opener holds must keep its contents.
    const int fd = OpenExclusive(name, O_WRONLY | O_CREAT);
    if (fd < 0)
        return false;
    uint8_t raw[kHeaderBytes];
    EncodeHeader(header, raw);
    if (::ftruncate(fd, 0) != 0 || !WriteFull(fd, raw, sizeof raw, -1)) {
        ::close(fd);
        return false;
    }
    m_hFile = fd;
    m_wavh = header;
    m_mode = ModeWriteFile;
    return true;
}

void CSound::WriteMono(const int16_t* samples, int n)
{
    if (n <= 0 || samples == nullptr || m_wavh.channels != 1 || m_wavh.bitsPerSample != 16)
        return;
    if (m_mode == ModePlay) {
        std::lock_guard<std::mutex> hold(m_queueLock);
        const size_t at = m_playQueue.size();
        m_playQueue.resize(at + static_cast<size_t>(n) * 2);
        FillMono(m_playQueue.data() + at, 0, static_cast<size_t>(n), samples);
        return;
    }
    if (m_mode != ModeWriteFile)
        return;
    const size_t bytes = static_cast<size_t>(n) * 2;
    bool written;
    if constexpr (std::endian::native == std::endian::little)
        written = WriteAtEnd(samples, bytes);
    else
        written = WriteConverted(static_cast<size_t>(n), 2, FillMono, samples);
    if (!written) {
        KOLVANE_DEBUG_TRACE("");
        return;
    }
    AddDataBytes(bytes);
}

void CSound::WriteMono(const std::vector<int16_t>& samples)
{
    for (size_t done = 0; done < samples.size();) {
        const size_t chunk = std::min<size_t>(samples.size() - done, INT_MAX / 2);
        WriteMono(samples.data() + done, static_cast<int>(chunk));
        done += chunk;
    }
}

void CSound::WriteStereo(const int16_t* left, const int16_t* right, int n)
{
    if (n <= 0 || left == nullptr || right == nullptr || !IsStereo16() || m_mode != ModeWriteFile)
        return;
    const StereoSource source{left, right};
    if (!WriteConverted(static_cast<size_t>(n), m_wavh.blockAlign, FillStereo, &source)) {
        KOLVANE_DEBUG_TRACE("");
        return;
    }
    AddDataBytes(static_cast<uint64_t>(n) * m_wavh.blockAlign);
}

bool CSound::WriteConverted(size_t frames, size_t frameBytes, void (*fill)(uint8_t*, size_t, size_t, const void*),
                            const void* source)
{
    const off_t start = ::lseek(m_hFile, 0, SEEK_CUR);
    if (start < 0)
        return false;
    uint8_t* scratch = Scratch();
    const size_t perChunk = kScratchBytes / frameBytes;
    for (size_t done = 0; done < frames;) {
        const size_t chunk = std::min(frames - done, perChunk);
        std::memset(scratch, 0, chunk * frameBytes);
        fill(scratch, done, chunk, source);
        if (!WriteFull(m_hFile, scratch, chunk * frameBytes, -1)) {
            (void)::ftruncate(m_hFile, start);
            (void)::lseek(m_hFile, start, SEEK_SET);
            return false;
        }
        done += chunk;
    }
    return true;
}

bool CSound::WriteAtEnd(const void* bytes, size_t count)
{
    const off_t start = ::lseek(m_hFile, 0, SEEK_CUR);
    if (start < 0)
        return false;
    if (WriteFull(m_hFile, bytes, count, -1))
        return true;
    // Take back what part of the write got through, so the file still ends where its header's sizes say and the
    // next write does not leave stray bytes among the samples.
    (void)::ftruncate(m_hFile, start);
    (void)::lseek(m_hFile, start, SEEK_SET);
    return false;
}

void CSound::AddDataBytes(uint64_t count)
{
    const uint64_t grown = static_cast<uint64_t>(static_cast<uint32_t>(m_wavh.dataSize)) + count;
    const uint32_t data = static_cast<uint32_t>(std::min(grown, kMaxDataBytes));
    m_wavh.dataSize = static_cast<int32_t>(data);
    m_wavh.riffSize = data + 36;
}

void CSound::Close()
{
    switch (m_mode) {
    case ModeReadFile:
        CloseFile();
        m_mode = ModeIdle;
        break;
    case ModeWriteFile: {
        uint8_t raw[kHeaderBytes];
        EncodeHeader(m_wavh, raw);
        (void)WriteFull(m_hFile, raw, sizeof raw, 0);
        CloseFile();
        m_mode = ModeIdle;
        break;
    }
    case ModeCapture:
        CloseCapture();
        break;
    default:
        break;
    }
}

void CSound::CloseFile()
{
    if (m_hFile >= 0)
        ::close(m_hFile);
    m_hFile = -1;
}

std::vector<std::string> CSound::GetOutDevNames()
{
    return ISoundBackend::Current().GetOutDevNames();
}

std::vector<std::string> CSound::GetInDevNames()
{
    return ISoundBackend::Current().GetInDevNames();
}

uint8_t* CSound::Scratch()
{
    if (!m_scratch)
        m_scratch = std::make_unique<uint8_t[]>(kScratchBytes);
    return m_scratch.get();
}

bool CSound::IsStereo16() const
{
    // Each frame must hold its two 16-bit values.
    return m_wavh.channels == 2 && m_wavh.bitsPerSample == 16 && m_wavh.blockAlign >= 4;
}

// ----------------------------------------------------------------------------------------------------------------
// Sound devices.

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
    const WavHeader header = BuildHeader(ch, bit, smpl);
    const std::vector<std::string> names = GetInDevNames();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return false;
    m_hWaveIn.reset();
    m_devIndex = static_cast<int>(found - names.begin());
    if (!SetDeviceFormat(ch, bit, smpl))
        return false;
    const int64_t length = WholeBlocks(kCaptureSeconds, m_wfx.avgBytesPerSec, m_wfx.blockAlign);
    if (length < m_wfx.blockAlign || length * kRingBuffers > INT_MAX)
        return false;

    std::unique_ptr<ISoundDevice> device =
        ISoundBackend::Current().OpenIn(m_devIndex, m_wfx, &CSound::WaveInProc, this);
    if (!device)
        return false;
    SetUpBuffers(m_capBuf, static_cast<int>(length));
    AllocRing(static_cast<int>(length) * kRingBuffers);
    m_wavh = header;
    m_hWaveIn = std::move(device);
    // The mode is set before the device starts: a buffer that came back before it would be taken for the end.
    m_mode = ModeCapture;
    if (!m_hWaveIn->AddBuffer(m_curHdr) || !m_hWaveIn->Start()) {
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
    const WavHeader header = BuildHeader(ch, bit, smpl);
    const size_t count = GetOutDevNames().size();
    if (dev < 0 || static_cast<size_t>(dev) >= count)
        return false;
    m_hWaveOut.reset();
    m_devIndex = dev;
    if (!SetDeviceFormat(ch, bit, smpl))
        return false;
    const int64_t length = WholeBlocks(kPlaySeconds, m_wfx.avgBytesPerSec, m_wfx.blockAlign);
    if (length < m_wfx.blockAlign || length > INT_MAX)
        return false;

    std::unique_ptr<ISoundDevice> device =
        ISoundBackend::Current().OpenOut(m_devIndex, m_wfx, &CSound::WaveOutProc, this);
    if (!device)
        return false;
    SetUpBuffers(m_playBuf, static_cast<int>(length));
    m_wavh = header;
    m_hWaveOut = std::move(device);
    // Ready before the first buffer goes: one played back before the mode was set would never be refilled.
    m_nextBuf = 0;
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

void CSound::WaveOutProc(ISoundDevice* device, unsigned message, void* instance, uintptr_t, uintptr_t)
{
    auto* sound = static_cast<CSound*>(instance);
    if (sound == nullptr || sound->m_mode != ModePlay || message != kWomDone)
        return;
    // The buffers come back in the order they went, so they are refilled strictly in turn.
    DeviceBuffer& buffer = sound->m_hdr[sound->m_nextBuf];
    sound->m_nextBuf ^= 1;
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

// ----------------------------------------------------------------------------------------------------------------
// Stereo reads and sample positions.

size_t CSound::PullBytes(uint8_t* bytes, size_t count, bool& failed)
{
    failed = false;
    if (m_mode == ModeCapture)
        return static_cast<size_t>(RingRead(bytes, static_cast<int>(std::min<size_t>(count, INT_MAX))));
    return ReadFull(m_hFile, bytes, count, failed);
}

size_t CSound::PullFrames(size_t n, StoreFrames store, void* target, bool& failed)
{
    const size_t align = m_wavh.blockAlign;
    const size_t perChunk = kScratchBytes / align;
    uint8_t* scratch = Scratch();
    size_t frames = 0;
    failed = false;
    while (frames < n && !failed) {
        const size_t want = std::min(n - frames, perChunk);
        const size_t got = PullBytes(scratch, want * align, failed);
        store(scratch, align, frames, got / align, target);
        frames += got / align;
        if (got < want * align)
            break;
    }
    return frames;
}

bool CSound::CanReadStereo(const void* left, const void* right, int n) const
{
    return left != nullptr && right != nullptr && n > 0 && IsStereo16() &&
           (m_mode == ModeReadFile || m_mode == ModeCapture);
}

int CSound::ReadStereo(int16_t* left, int16_t* right, int n)
{
    if (!CanReadStereo(left, right, n))
        return 0;
    StereoTarget<int16_t> target{left, right};
    bool failed = false;
    const size_t frames = PullFrames(static_cast<size_t>(n), StoreStereo<int16_t>, &target, failed);
    if (m_mode == ModeCapture)
        return static_cast<int>(frames);
    // From a file the request is all or nothing: any shortfall, failed or not, is the end.
    if (frames < static_cast<size_t>(n)) {
        Console::Process().Write("end");
        return 0;
    }
    return n;
}

int CSound::ReadStereo(double* left, double* right, int n)
{
    if (!CanReadStereo(left, right, n))
        return 0;
    StereoTarget<double> target{left, right};
    bool failed = false;
    const size_t frames = PullFrames(static_cast<size_t>(n), StoreStereo<double>, &target, failed);
    if (failed && frames == 0) {
        KOLVANE_DEBUG_TRACE("");
        return 0;
    }
    return static_cast<int>(frames);
}

int64_t CSound::GetPos(bool end)
{
    const int64_t align = m_wavh.blockAlign;
    if (align == 0)
        return 0;
    int64_t position = m_dataEnd;
    if (!end) {
        if (m_hFile < 0)
            return 0;
        const off_t here = ::lseek(m_hFile, 0, SEEK_CUR);
        if (here < 0)
            return 0;
        position = here;
    }
    return (position - m_dataStart) / align;
}

int CSound::GetRemain()
{
    if (m_mode == ModeReadFile)
        return static_cast<int>(static_cast<uint32_t>(GetPos(true) - GetPos(false)));
    if (m_mode == ModeCapture && m_wavh.blockAlign != 0)
        return RingCount() / m_wavh.blockAlign;
    return 0;
}

int64_t CSound::Seek(int64_t index)
{
    if (m_mode != ModeReadFile)
        return GetPos(false);
    int64_t offset = 0, target = 0;
    if (!__builtin_mul_overflow(index, static_cast<int64_t>(m_wavh.blockAlign), &offset) &&
        !__builtin_add_overflow(offset, m_dataStart, &target) && target >= 0 && target <= m_dataEnd)
        (void)::lseek(m_hFile, static_cast<off_t>(target), SEEK_SET);
    return GetPos(false);
}
