#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/AudioSynth.h"
#include "tools/FrameEncoder.h"

// Header fields to write instead of the canonical ones, for hostile-file tests: a data size that lies, 2 channels,
// 8, 24 or 0 bits, block align 0 and so on. Byte rate and block align follow the (possibly overridden) rate, channels
// and bits unless they are overridden themselves; the RIFF size follows the data size likewise.
struct WavHeaderOverride {
    std::optional<uint32_t> riffSize;
    std::optional<uint16_t> formatTag;
    std::optional<uint16_t> channels;
    std::optional<uint32_t> sampleRate;
    std::optional<uint32_t> byteRate;
    std::optional<uint16_t> blockAlign;
    std::optional<uint16_t> bitsPerSample;
    std::optional<uint32_t> dataSize;
};

inline constexpr std::size_t kWavHeaderSize = 44;

// The 44-byte canonical RIFF/WAVE header of a 16-bit mono file at rate with dataBytes of samples, little-endian,
// with the fields of override put in.
std::array<uint8_t, kWavHeaderSize> MakeWavHeader(uint32_t rate, uint32_t dataBytes,
                                                  const WavHeaderOverride& override = {});

// Writes bytes to path, replacing any file there. Returns false when the file cannot be created or written.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Makes a VORKEN recording: a 16-bit mono WAV file whose first 64 samples carry a signature text in bits 1 to 8 and
// whose later samples carry audio (bit 0 cleared) or one data byte each (bits 1 to 8 the byte, bit 0 set, bits 9 to
// 15 whatever audio lies under it).
//
// Positions are counted as the program's decoder counts them: the sample at index f of the data chunk (0-based) has
// position f - 63, so the first sample after the 64 signature samples has position 1.
//
// Two forms: with a path it streams to the file through a fixed buffer (a one-hour recording takes no more memory
// than a short one), writing a header at once and its final sizes at Finish(); without one it keeps the samples in
// memory for small fixtures and fuzz seeds (Samples(), FileBytes()).
//
// Every writing operation returns false once the writer has failed (the file could not be created or written) or
// has finished, and then writes nothing more; the first failure sticks.
class CRecordingWriter {
public:
    static constexpr int kDefaultRate = 19200;
    static constexpr int kSignatureSamples = 64;
    static constexpr std::string_view kDefaultSignature = "VORKEN VR-1 RECORDER";

    // In memory. seed fixes the noise and speech-like audio.
    explicit CRecordingWriter(int rate = kDefaultRate, uint64_t seed = 1);
    // To a file, created (or replaced) at once; IsOk() is false when it could not be.
    CRecordingWriter(const std::string& path, int rate = kDefaultRate, uint64_t seed = 1);
    // Finishes the file if Finish() was not called.
    ~CRecordingWriter();
    CRecordingWriter(const CRecordingWriter&) = delete;
    CRecordingWriter& operator=(const CRecordingWriter&) = delete;

    bool IsOk() const { return m_ok; }

    // Header fields written at Finish() (and by FileBytes()) instead of the canonical ones.
    void OverrideHeader(const WavHeaderOverride& override) { m_override = override; }

    // Writes 64 signature samples: character i of text (0 after its end; text beyond 64 characters is cut) in bits 1
    // to 8 of sample i. Bit 0 of sample i is set when bit i of bit0Mask is, which the signature test must ignore.
    // Normally the first call.
    bool Signature(std::string_view text = kDefaultSignature, uint64_t bit0Mask = 0);

    // Writes count samples of audio, bit 0 cleared so none carries data. Nothing for count 0 or below.
    bool Audio(int64_t count, const AudioKind& kind = AudioKind::Silence());
    // Writes audio until Position() is position. Returns false (writing nothing) when the writer is already past it.
    bool AudioTo(int64_t position, const AudioKind& kind = AudioKind::Silence());

    // Writes count samples of silence (0) as a hole in the file: the file is positioned past them rather than
    // written, so a recording of many hours takes the disk space of its transmissions alone (on a file system with
    // sparse files). The last sample of the hole is written, so the file always reaches its end. In memory it puts
    // count zeros. Either way the audio that follows is the same as without the hole. Nothing for count 0 or below.
    bool Hole(int64_t count);

    // Lays bytes into data samples, the first at Position(), each next one after gap audio samples (0: consecutive).
    // under is the audio kept in bits 9 to 15 of the data samples and played in the gaps.
    bool Frame(const std::vector<uint8_t>& bytes, int64_t gap = 0, const AudioKind& under = AudioKind::Silence());

    // Writes samples exactly as given (anything a hostile file may hold).
    bool Raw(const int16_t* samples, std::size_t count);

    // A whole transmission: its start frame, audio of kind, its term frame, all with kind under the data, such that
    // the term frame's last byte lies lengthSamples positions after the start frame's last byte. Returns false,
    // writing nothing, when lengthSamples is shorter than the term frame (44).
    bool Transmission(const StartRecord& start, const TermRecord& term, int64_t lengthSamples,
                      const AudioKind& kind = AudioKind::Speech());

    // The position the next sample gets.
    int64_t Position() const { return m_count - (kSignatureSamples - 1); }
    // Samples written so far, signature included.
    int64_t SampleCount() const { return m_count; }
    // The position of the last data sample written; 0 before any.
    int64_t LastDataPosition() const { return m_lastDataPosition; }

    // Writes the header with the final sizes and closes the file. Returns false when the writer had failed, a write
    // or the header failed, or the samples are too many for a WAV header (over 4 GiB). In memory it only reports
    // whether the writer is still sound. Calling it again returns the first result.
    bool Finish();

    // In memory: the samples written so far. Empty for a file.
    const std::vector<int16_t>& Samples() const { return m_samples; }
    // In memory: the whole file as it would be written (header with the current sizes, then the samples). Empty for
    // a file.
    std::vector<uint8_t> FileBytes() const;

private:
    void Put(int value);
    bool Flush();
    uint32_t DataBytes() const;

    int m_rate;
    CAudioSynth m_synth;
    WavHeaderOverride m_override;
    std::FILE* m_file = nullptr;
    bool m_toFile = false;
    bool m_ok = true;
    bool m_finished = false;
    bool m_finishResult = false;
    int64_t m_count = 0;
    int64_t m_lastDataPosition = 0;
    std::vector<int16_t> m_samples; // in memory: all samples; to a file: those not yet flushed
    std::vector<uint8_t> m_bytes;   // to a file: the flush buffer
};
