#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/ISoundDevice.h"
#include "audio/WavHeader.h"
#include "audio/WaveFormat.h"

// The program's audio class: reads and writes 16-bit mono WAV files (file modes), and captures from and plays to
// sound devices (device modes). One object holds at most one file or device at a time and finishes it when it goes
// out of scope.
class CSound {
public:
    enum Mode { ModeIdle = 0, ModeReadFile = 1, ModeWriteFile = 2, ModeCapture = 3, ModePlay = 4 };

    CSound();
    ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    // Opens an existing file for reading and reads its 44-byte header. Returns false, leaving the object idle and
    // the outputs untouched, when the file cannot be opened exclusively (missing, locked by another opener, not a
    // plain file), is shorter than 44 bytes, or its header has bits per sample under 8 or block align 0. Otherwise
    // fills ch, bit, smpl and size (the data size divided by bytes per sample, negative for a data size with its top
    // bit set) and returns true.
    bool OpenRead(const std::string& name, int& ch, int& bit, int& smpl, int64_t& size);
    // Reads up to n samples from the current position, past the data chunk to the end of the file. Returns the
    // number stored; 0 at the end of the file, on a read error, for a file that is not 1-channel 16-bit (or whose
    // block align is under 2), for n under 1, or in a mode that does not read.
    int ReadMono(int16_t* samples, int n);
    // Moves the read position forward by count samples as reading and dropping them would, stopping at the end of
    // the file. Returns false (and moves nothing) when not reading a 1-channel 16-bit file.
    bool SkipMono(int64_t count);
    // Creates (or replaces) a file and writes its header. Returns true at once, creating nothing, when name equals
    // an output device's name. Returns false when the file cannot be created or locked, or its header cannot be
    // written; a file locked by another opener is left as it was.
    bool OpenWrite(const std::string& name, int ch, int bit, int smpl);
    // Appends n samples (file) or queues them for the device (play). Nothing for n under 1 or a format that is not
    // 1-channel 16-bit. A failing write leaves the sizes and the file's length as they were.
    void WriteMono(const int16_t* samples, int n);
    // Finishes what is open: a written file gets its final header.
    void Close();

    // The names of the system's sound output devices; empty when there are none.
    std::vector<std::string> GetOutDevNames();

    int GetMode() const { return m_mode; }
    const WavHeader& GetHeader() const { return m_wavh; }

private:
    friend class SoundTestAccess;

    bool IsReadableMono() const;
    bool SkipBytes(uint64_t bytes);
    bool WriteAtEnd(const void* bytes, size_t count);
    void AddDataBytes(uint64_t count);
    void CloseFile();

    WaveFormat m_wfx{};
    DeviceBuffer m_hdr[2]{};
    DeviceBuffer* m_curHdr = nullptr;
    std::unique_ptr<ISoundDevice> m_hWaveIn;
    int m_nextBuf = 0;
    std::unique_ptr<ISoundDevice> m_hWaveOut;
    std::unique_ptr<uint8_t[]> m_playBuf[2];
    WavHeader m_wavh{};
    int m_hFile = -1;
    // Read by the device callbacks on their own thread, hence atomic.
    std::atomic<int> m_mode{ModeIdle};
    std::mutex m_queueLock;
    std::vector<uint8_t> m_playQueue;
    int64_t m_dataStart = 0;
    int64_t m_dataEnd = 0;
    int m_devIndex = 0;
    std::unique_ptr<uint8_t[]> m_ring;
    int m_ringWrite = 0;
    int m_ringRead = 0;
    int m_ringSize = 0;
    std::mutex m_ringLock;
    // The capture buffers that m_hdr points into while capturing.
    std::unique_ptr<uint8_t[]> m_capBuf[2];
    // Scratch for reads and writes that cannot go straight to or from the caller's samples; taken on first use.
    std::unique_ptr<uint8_t[]> m_scratch;
};
