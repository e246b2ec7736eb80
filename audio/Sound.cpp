#include "audio/Sound.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "audio/DebugTrace.h"
#include "audio/ISoundBackend.h"

namespace {

constexpr size_t kHeaderBytes = 44;
// The data size stops growing here, so that the RIFF size (data size + 36) still fits its 32 bits; a reader that
// meets it reads on to the end of the file, which is what this class's reader does anyway.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;
constexpr size_t kScratchBytes = 64 * 1024;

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

} // namespace

CSound::CSound()
{
    // std::mutex cannot fail to come into being, so both locks always exist.
}

CSound::~CSound()
{
    Close();
}

bool CSound::OpenRead(const std::string& name, int& ch, int& bit, int& smpl, int64_t& size)
{
    if (m_mode != ModeIdle)
        Close();
    const int fd = OpenExclusive(name, O_RDONLY);
    if (fd < 0)
        return false;
    uint8_t raw[kHeaderBytes];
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
    if (m_mode != ModeIdle)
        Close();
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
    if (m_mode != ModeWriteFile)
        return;
    const size_t bytes = static_cast<size_t>(n) * 2;
    bool written;
    if constexpr (std::endian::native == std::endian::little) {
        written = WriteAtEnd(samples, bytes);
    } else {
        if (!m_scratch)
            m_scratch = std::make_unique<uint8_t[]>(kScratchBytes);
        const off_t start = ::lseek(m_hFile, 0, SEEK_CUR);
        written = start >= 0;
        for (size_t done = 0; written && done < static_cast<size_t>(n);) {
            const size_t chunk = std::min(static_cast<size_t>(n) - done, kScratchBytes / 2);
            for (size_t i = 0; i < chunk; ++i)
                Put16(m_scratch.get() + 2 * i, static_cast<uint16_t>(samples[done + i]));
            written = WriteFull(m_hFile, m_scratch.get(), chunk * 2, -1);
            done += chunk;
        }
        if (!written && start >= 0) {
            (void)::ftruncate(m_hFile, start);
            (void)::lseek(m_hFile, start, SEEK_SET);
        }
    }
    if (!written) {
        KOLVANE_DEBUG_TRACE("");
        return;
    }
    AddDataBytes(bytes);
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
