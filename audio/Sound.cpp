#include "audio/Sound.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "audio/DebugTrace.h"
#include "audio/ISoundBackend.h"
#include "fileio/IFile.h"
#include "decode/Console.h"

namespace {

// The data size stops growing here, so that the RIFF size (data size + 36) still fits its 32 bits; a reader that
// meets it reads on to the end of the file, which is what this class's reader does anyway.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;
constexpr size_t kScratchBytes = 64 * 1024;

uint16_t Get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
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

} // namespace

CSound::CSound(IFileSystem& files) : m_files(files)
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
    // Readers share a file; a writer excludes them all, so no file is read while it is written.
    std::unique_ptr<IFile> file = m_files.OpenRead(name, FileLock::Shared, m_fileError);
    if (!file)
        return false;
    uint8_t raw[kWavHeaderBytes] = {};
    bool failed = false;
    const size_t got = ReadFull(*file, raw, sizeof raw, failed);
    const WavHeader header = DecodeWavHeader(raw);
    // The sample count divides by bytes per sample and reading by the block align: a header that makes either
    // zero describes no samples this class could hand out.
    if (failed || got < kWavHeaderBytes || header.bitsPerSample < 8 || header.blockAlign == 0) {
        m_fileError = failed ? file->Error() : FileError::None;
        return false;
    }
    m_ownedFile = std::move(file);
    m_file = m_ownedFile.get();
    m_wavh = header;
    m_dataStart = static_cast<int64_t>(kWavHeaderBytes);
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
    uint64_t got = ReadFull(*m_file, samples, sampleBytes, failed);
    if (!failed && got == sampleBytes && align > 2) {
        const int64_t before = m_file->Tell();
        SkipBytes((align - 2) * static_cast<uint64_t>(n));
        const int64_t after = m_file->Tell();
        if (before >= 0 && after > before)
            got += static_cast<uint64_t>(after - before);
    }
    if (failed)
        m_fileError = m_file->Error();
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
    const int64_t here = m_file->Tell();
    const int64_t size = m_file->Size();
    if (here < 0 || size < 0)
        return false;
    // Reading stops at the end of the file, and never moves a position that is already past it.
    if (here >= size)
        return true;
    const uint64_t left = static_cast<uint64_t>(size - here);
    return m_file->Seek(here + static_cast<int64_t>(std::min(bytes, left)));
}

bool CSound::OpenWrite(const std::string& name, int ch, int bit, int smpl)
{
    FinishAny();
    const WavHeader header = BuildWavHeader(ch, bit, smpl);
    for (const std::string& device : GetOutDevNames()) {
        if (device == name)
            return true;
    }
    // Not truncated at open: a file that another opener holds must keep its contents.
    std::unique_ptr<IFile> file = m_files.OpenWrite(name, FileLock::Exclusive, true, m_fileError);
    if (!file)
        return false;
    if (!file->Truncate(0)) {
        m_fileError = file->Error();
        return false;
    }
    m_ownedFile = std::move(file);
    if (!StartWriting(*m_ownedFile, header)) {
        m_ownedFile.reset();
        return false;
    }
    return true;
}

bool CSound::OpenWrite(IFile& file, int ch, int bit, int smpl)
{
    FinishAny();
    m_fileError = FileError::None;
    return StartWriting(file, BuildWavHeader(ch, bit, smpl));
}

bool CSound::StartWriting(IFile& file, const WavHeader& header)
{
    uint8_t raw[kWavHeaderBytes];
    EncodeWavHeader(header, raw);
    if (!file.WriteAll(raw, sizeof raw)) {
        m_fileError = file.Error();
        return false;
    }
    m_file = &file;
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
    const int64_t start = m_file->Tell();
    if (start < 0)
        return false;
    uint8_t* scratch = Scratch();
    const size_t perChunk = kScratchBytes / frameBytes;
    for (size_t done = 0; done < frames;) {
        const size_t chunk = std::min(frames - done, perChunk);
        std::memset(scratch, 0, chunk * frameBytes);
        fill(scratch, done, chunk, source);
        if (!m_file->WriteAll(scratch, chunk * frameBytes)) {
            TakeBack(start);
            return false;
        }
        done += chunk;
    }
    return true;
}

bool CSound::WriteAtEnd(const void* bytes, size_t count)
{
    const int64_t start = m_file->Tell();
    if (start < 0)
        return false;
    if (m_file->WriteAll(bytes, count))
        return true;
    TakeBack(start);
    return false;
}

void CSound::TakeBack(int64_t start)
{
    m_fileError = m_file->Error();
    // Take back what part of a failed write got through, so the file still ends where its header's sizes say and
    // the next write does not leave stray bytes among the samples.
    (void)m_file->Truncate(start);
    (void)m_file->Seek(start);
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
        uint8_t raw[kWavHeaderBytes];
        EncodeWavHeader(m_wavh, raw);
        // A header that cannot be written, or a close that reports a lost write, leaves a file that is not whole. A
        // file the caller gave is the caller's to close.
        if (!m_file->Seek(0) || !m_file->WriteAll(raw, sizeof raw) || (m_ownedFile && !m_file->Close()))
            m_fileError = m_file->Error();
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
    m_file = nullptr;
    m_ownedFile.reset();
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
// Stereo reads and sample positions.

size_t CSound::PullBytes(uint8_t* bytes, size_t count, bool& failed)
{
    failed = false;
    if (m_mode == ModeCapture)
        return static_cast<size_t>(RingRead(bytes, static_cast<int>(std::min<size_t>(count, INT_MAX))));
    return m_file ? ReadFull(*m_file, bytes, count, failed) : 0;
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
        if (!m_file)
            return 0;
        const int64_t here = m_file->Tell();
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
        (void)m_file->Seek(target);
    return GetPos(false);
}
