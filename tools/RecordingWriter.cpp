/*
 * Builds 16-bit mono WAV recordings sample by sample, either kept in memory or streamed to a file.
 * The writing methods add samples through Put, which counts them in m_count and, for a file, hands
 * each full block of kBlockSamples to Flush for little-endian encoding and one fwrite. The
 * exception is a file-mode Hole, which seeks past all but its last sample and adds them to m_count
 * directly. For a file, a header with data size 0 is written at construction, and Finish seeks
 * back to rewrite it with the final sizes, so Finish (also run by the destructor) must happen
 * before the file is complete. m_ok keeps the first failure, and m_finished stops all later
 * writes.
 */
#include "tools/RecordingWriter.h"

#include <cstring>

namespace {

// Samples gathered before each write to the file: bounds the writer's memory whatever the recording's length.
constexpr std::size_t kBlockSamples = 32768;
// The largest data size a WAV header can state beside the 36 other bytes its RIFF size counts.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

// Stores the low bytes of value least significant first; for example, value 0x1234 with bytes 2
// gives 34 12, and any higher bytes are dropped.
void PutLittle(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Bit 0 marks a data sample, so audio must keep it clear.
int AudioSample(int audio)
{
    // Clearing bit 0 rounds down to the even value below: 5 gives 4, and -3 gives -4.
    return audio & ~1;
}

// Bits 1 to 8 carry the byte and bit 0 says so; the audio keeps only bits 9 to 15.
int DataSample(int audio, uint8_t byte)
{
    // For example, audio 0x1234 with byte 0x41 gives 0x1200 | 0x82 | 1 = 0x1283; a negative audio
    // value keeps its sign bits.
    return (audio & ~0x1FF) | (byte << 1) | 1;
}

} // namespace

// Each field takes its override when one is set, else the canonical value. Byte rate and block
// align are derived from the channels, bits and rate after overrides, so rate 19200, mono, 16 bits
// gives block align 2 and byte rate 38400.
std::array<uint8_t, kWavHeaderSize> MakeWavHeader(uint32_t rate, uint32_t dataBytes, const WavHeaderOverride& override)
{
    const uint16_t channels = override.channels.value_or(1);
    const uint16_t bits = override.bitsPerSample.value_or(16);
    const uint32_t sampleRate = override.sampleRate.value_or(rate);
    const uint32_t dataSize = override.dataSize.value_or(dataBytes);
    const uint32_t blockAlign = override.blockAlign.value_or(static_cast<uint16_t>(channels * bits / 8));
    const uint32_t byteRate = override.byteRate.value_or(sampleRate * channels * bits / 8);

    std::array<uint8_t, kWavHeaderSize> h{};
    std::memcpy(&h[0], "RIFF", 4);
    // The RIFF size counts what follows its own 8 bytes: the 36 remaining header bytes plus the
    // data.
    PutLittle(&h[4], override.riffSize.value_or(dataSize + 36), 4);
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], "fmt ", 4);
    // A fmt body of 16 bytes is the plain PCM layout with no extension; format tag 1 below means
    // PCM.
    PutLittle(&h[16], 16, 4);
    PutLittle(&h[20], override.formatTag.value_or(1), 2);
    PutLittle(&h[22], channels, 2);
    PutLittle(&h[24], sampleRate, 4);
    PutLittle(&h[28], byteRate, 4);
    PutLittle(&h[32], blockAlign, 2);
    PutLittle(&h[34], bits, 2);
    std::memcpy(&h[36], "data", 4);
    PutLittle(&h[40], dataSize, 4);
    return h;
}

// An empty vector skips fwrite, so an empty file is still created. The file is closed even after a
// short write, and a failing fclose also makes the result false.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

CRecordingWriter::CRecordingWriter(int rate, uint64_t seed) : m_rate(rate), m_synth(rate, seed)
{
}

// One block is reserved, and the byte buffer is sized at two bytes a sample, so Flush never grows
// either buffer. When fopen fails, m_file stays null and Finish reports false.
CRecordingWriter::CRecordingWriter(const std::string& path, int rate, uint64_t seed)
    : m_rate(rate), m_synth(rate, seed), m_toFile(true)
{
    m_samples.reserve(kBlockSamples);
    m_bytes.resize(kBlockSamples * 2);
    m_file = std::fopen(path.c_str(), "wb");
    if (m_file == nullptr) {
        m_ok = false;
        return;
    }
    // The header goes down at once so the samples land at byte 44; its sizes are set right by Finish().
    const auto header = MakeWavHeader(static_cast<uint32_t>(m_rate), 0, m_override);
    if (std::fwrite(header.data(), 1, header.size(), m_file) != header.size())
        m_ok = false;
}

CRecordingWriter::~CRecordingWriter()
{
    // Finish returns at once when it has already run, so the header is written only once.
    Finish();
}

// The cast keeps only the low 16 bits of value. In memory the vector grows without bound; for a
// file it is flushed each time it reaches kBlockSamples.
void CRecordingWriter::Put(int value)
{
    m_samples.push_back(static_cast<int16_t>(value));
    ++m_count;
    if (m_toFile && m_samples.size() >= kBlockSamples)
        Flush();
}

// After a failure the pending samples are still cleared, so memory stays bounded, but nothing more
// reaches the file. In memory nothing happens, because m_samples is then the recording itself.
bool CRecordingWriter::Flush()
{
    if (!m_toFile || m_samples.empty())
        return m_ok;
    if (m_ok) {
        for (std::size_t i = 0; i < m_samples.size(); ++i)
            PutLittle(&m_bytes[2 * i], static_cast<uint16_t>(m_samples[i]), 2);
        const std::size_t n = m_samples.size() * 2;
        if (std::fwrite(m_bytes.data(), 1, n, m_file) != n)
            m_ok = false;
    }
    m_samples.clear();
    return m_ok;
}

// Two bytes per sample, clamped so that the data size and the RIFF size both fit 32 bits; Finish
// separately reports false when the clamp applied.
uint32_t CRecordingWriter::DataBytes() const
{
    const uint64_t bytes = static_cast<uint64_t>(m_count) * 2;
    return bytes > kMaxDataBytes ? static_cast<uint32_t>(kMaxDataBytes) : static_cast<uint32_t>(bytes);
}

// Sample i is the character shifted left by one with bit i of bit0Mask in bit 0; for example, 'A'
// (65) with its mask bit clear gives 130. It writes at the current position, wherever that is.
bool CRecordingWriter::Signature(std::string_view text, uint64_t bit0Mask)
{
    if (!m_ok || m_finished)
        return false;
    for (int i = 0; i < kSignatureSamples; ++i) {
        const uint8_t c = i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : 0;
        Put((c << 1) | static_cast<int>((bit0Mask >> i) & 1));
    }
    return m_ok;
}

// The loop stops at the first failure; a count of 0 or less writes nothing and returns true.
bool CRecordingWriter::Audio(int64_t count, const AudioKind& kind)
{
    if (!m_ok || m_finished)
        return false;
    for (int64_t i = 0; i < count && m_ok; ++i)
        Put(AudioSample(m_synth.Next(kind)));
    return m_ok;
}

// Flushing first puts the buffered samples before the seek. Then count - 1 samples are skipped and
// counted, and one 0 is put so the file is extended over the hole, whose bytes read back as zeros.
// For example, count 5 seeks 8 bytes and writes one sample. m_synth is not drawn from, so the
// audio that follows is unchanged.
bool CRecordingWriter::Hole(int64_t count)
{
    if (!m_ok || m_finished)
        return false;
    if (count <= 0)
        return true;
    if (!m_toFile) {
        for (int64_t i = 0; i < count; ++i)
            Put(0);
        return m_ok;
    }
    if (!Flush())
        return false;
    // In steps that fit the offset of fseek wherever long is 32 bits.
    constexpr int64_t kStepSamples = int64_t{1} << 29;
    // left starts at count - 1 because the final sample of the hole is written by Put below.
    for (int64_t left = count - 1; left > 0 && m_ok;) {
        const int64_t step = left < kStepSamples ? left : kStepSamples;
        if (std::fseek(m_file, static_cast<long>(step * 2), SEEK_CUR) != 0)
            m_ok = false;
        m_count += step;
        left -= step;
    }
    Put(0);
    return m_ok;
}

// At Position 10, AudioTo(15) writes 5 samples, and AudioTo(10) writes none and returns true.
bool CRecordingWriter::AudioTo(int64_t position, const AudioKind& kind)
{
    if (position < Position())
        return false;
    return Audio(position - Position(), kind);
}

// Each data sample draws a new value from m_synth and keeps its bits 9 to 15 under the byte. Gap
// audio goes only between bytes, never before the first or after the last. An empty vector writes
// nothing.
bool CRecordingWriter::Frame(const std::vector<uint8_t>& bytes, int64_t gap, const AudioKind& under)
{
    if (!m_ok || m_finished)
        return false;
    for (std::size_t i = 0; i < bytes.size() && m_ok; ++i) {
        if (i > 0 && gap > 0)
            Audio(gap, under);
        Put(DataSample(m_synth.Next(under), bytes[i]));
        m_lastDataPosition = Position() - 1;
    }
    return m_ok;
}

// Samples bypass AudioSample and DataSample, so bit 0 keeps whatever value it is given.
bool CRecordingWriter::Raw(const int16_t* samples, std::size_t count)
{
    if (!m_ok || m_finished)
        return false;
    for (std::size_t i = 0; i < count && m_ok; ++i)
        Put(samples[i]);
    return m_ok;
}

// The start frame ends at some position P. Audio then adds lengthSamples - kTermFrameSize samples,
// and the term frame's bytes follow back to back, so with a term frame of kTermFrameSize bytes its
// last byte lands at P + lengthSamples. For example, lengthSamples 100 gives 56 audio samples and
// then 44 data samples.
bool CRecordingWriter::Transmission(const StartRecord& start, const TermRecord& term, int64_t lengthSamples,
                                    const AudioKind& kind)
{
    if (!m_ok || m_finished || lengthSamples < static_cast<int64_t>(kTermFrameSize))
        return false;
    Frame(EncodeStartFrame(start), 0, kind);
    Audio(lengthSamples - static_cast<int64_t>(kTermFrameSize), kind);
    return Frame(EncodeTermFrame(term), 0, kind);
}

// To a file, each of seek, header write and fclose is attempted even after an earlier step failed,
// so the file is always closed. A recording over kMaxDataBytes gets a clamped header and a false
// result.
bool CRecordingWriter::Finish()
{
    if (m_finished)
        return m_finishResult;
    m_finished = true;
    if (!m_toFile) {
        m_finishResult = m_ok && static_cast<uint64_t>(m_count) * 2 <= kMaxDataBytes;
        return m_finishResult;
    }
    if (m_file == nullptr) {
        m_finishResult = false;
        return false;
    }
    bool ok = Flush();
    ok = ok && static_cast<uint64_t>(m_count) * 2 <= kMaxDataBytes;
    const auto header = MakeWavHeader(static_cast<uint32_t>(m_rate), DataBytes(), m_override);
    ok = std::fseek(m_file, 0, SEEK_SET) == 0 && ok;
    ok = std::fwrite(header.data(), 1, header.size(), m_file) == header.size() && ok;
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    m_ok = m_ok && ok;
    m_finishResult = ok;
    return ok;
}

// This can be called at any time before or after Finish; the header uses the current count, so the
// result is a complete file at each point.
std::vector<uint8_t> CRecordingWriter::FileBytes() const
{
    if (m_toFile)
        return {};
    const auto header = MakeWavHeader(static_cast<uint32_t>(m_rate), DataBytes(), m_override);
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.resize(kWavHeaderSize + m_samples.size() * 2);
    for (std::size_t i = 0; i < m_samples.size(); ++i)
        PutLittle(&bytes[kWavHeaderSize + 2 * i], static_cast<uint16_t>(m_samples[i]), 2);
    return bytes;
}
