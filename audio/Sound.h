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
#include "fileio/IFileSystem.h"

// Samples per read wherever a recording is read through in blocks: the load, the clip cutter and the player.
inline constexpr int kBlockSamples = 0x8000;

// The program's audio class: reads and writes 16-bit mono WAV files (file modes), and captures from and plays to
// sound devices (device modes). One object holds at most one file or device at a time and finishes it when it goes
// out of scope.
class CSound {
public:
    enum Mode { ModeIdle = 0, ModeReadFile = 1, ModeWriteFile = 2, ModeCapture = 3, ModePlay = 4 };

    // Files are opened through files, which must outlive the object.
    explicit CSound(IFileSystem& files = IFileSystem::Native());
    ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    // Opens an existing file for reading and reads its 44-byte header. Other readers may hold the file at the same
    // time; a writer may not. Returns false, leaving the object idle and the outputs untouched, when the file cannot
    // be opened (missing, being written by another opener, not a plain file), is shorter than 44 bytes, or its
    // header has bits per sample under 8 or block align 0. Otherwise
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
    // Writes a file into file, an open, empty file at position 0 that the caller made and keeps (a new file to be
    // named once whole): writes its header there. Close completes the header but leaves file open for the caller to
    // put on the disk and close. Returns false when the header cannot be written (GetFileError says why).
    bool OpenWrite(IFile& file, int ch, int bit, int smpl);
    // Appends n samples (file) or queues them for the device (play). Nothing for n under 1 or a format that is not
    // 1-channel 16-bit. A failing write leaves the sizes and the file's length as they were.
    void WriteMono(const int16_t* samples, int n);
    // Finishes what is open: a written file gets its final header, a capture stops and frees its ring. Playback
    // goes on: it ends when the object goes or opens something else.
    void Close();

    // The names of the system's sound output devices; empty when there are none.
    std::vector<std::string> GetOutDevNames();
    // The names of the system's sound input devices; empty when there are none.
    std::vector<std::string> GetInDevNames();

    // Starts capturing from the input device called name (exactly) into a ring of one and a half seconds, read
    // back with ReadMono or ReadStereo. Returns false, leaving the object idle, when no input device has that name,
    // the format is unusable (under 1 channel, under 8 bits, under 1 Hz, or too big for the ring), the device found
    // is gone by the time it is opened, refuses the format or cannot start.
    bool OpenCapture(const std::string& name, int ch, int bit, int smpl);
    // Starts playing to output device number dev (its place in GetOutDevNames), fed through WriteMono; silence is
    // played while nothing waits. Returns false, leaving the object idle, when dev is not a listed device, the
    // format is unusable, or the device listed there is gone by the time it is opened or refuses the format.
    // Playback runs until the object goes or opens something else.
    bool OpenPlay(int dev, int ch, int bit, int smpl);

    // Reads n frames of a 2-channel 16-bit file or capture, splitting left and right. From a file: returns n, or 0
    // after writing "end" to the console of the load when fewer than n frames remain (the arrays may then hold the
    // frames that did arrive). From a capture: returns the frames the ring held, possibly 0. 0 as well for any other
    // format or mode, or n under 1.
    int ReadStereo(int16_t* left, int16_t* right, int n);
    // As the 16-bit form, the values as doubles. From a file: returns the whole frames read, 0 at the end of the
    // file or on a read error. From a capture: the frames the ring held. 0 for any other format or mode.
    int ReadStereo(double* left, double* right, int n);
    // Appends n frames, left and right interleaved, to a 2-channel 16-bit file being written; nothing in any other
    // mode or format or for n under 1. A failing write leaves the sizes and the file's length as they were.
    void WriteStereo(const int16_t* left, const int16_t* right, int n);
    // WriteMono for every sample of the list.
    void WriteMono(const std::vector<int16_t>& samples);

    // The sample position of the read position (end false) or of the end of the data chunk (end true), counted in
    // blocks from the first sample. 0 when no file is open (end false) or the block align is 0.
    int64_t GetPos(bool end);
    // Reading a file: the samples from the read position to the end of the data chunk, cut to 32 bits. Capturing:
    // the whole samples waiting in the ring. 0 in any other mode.
    int GetRemain();
    // Moves the read position to sample index unless that lies beyond the end of the data chunk, before the start
    // of the file or outside 64 bits; returns the sample position afterwards (GetPos(false)). Moves nothing unless
    // a file is being read.
    int64_t Seek(int64_t index);

    // Capture ring. RingWrite stores count bytes, dropping the oldest whole samples when the ring runs full, and
    // returns count (0 for a count under 1 or no ring). RingRead copies up to count waiting bytes and returns how
    // many. RingCount returns the bytes waiting.
    int RingWrite(const uint8_t* bytes, int count);
    int RingRead(uint8_t* bytes, int count);
    int RingCount();

    // The device callbacks, called by the sound system on its own thread with this object as instance.
    static void WaveInProc(ISoundDevice* device, unsigned message, void* instance, uintptr_t param1, uintptr_t param2);
    static void WaveOutProc(ISoundDevice* device, unsigned message, void* instance, uintptr_t param1, uintptr_t param2);

    // Why the last file call of this object failed: None after a successful open and for as long as every read,
    // write and the final Close succeeded. A failed read or write sets it until the next open, so a caller can tell
    // a read error from the end of the data (ReadMono gives 0 for both) and a clip that was cut short from a whole
    // one. Locked after an open refused because another opener holds the file.
    FileError GetFileError() const { return m_fileError; }

    int GetMode() const { return m_mode; }
    const WavHeader& GetHeader() const { return m_wavh; }

private:
    friend class SoundTestAccess;

    bool IsReadableMono() const;
    bool IsStereo16() const;
    bool CanReadStereo(const void* left, const void* right, int n) const;
    bool SkipBytes(uint64_t bytes);
    bool StartWriting(IFile& file, const WavHeader& header);
    bool WriteAtEnd(const void* bytes, size_t count);
    void TakeBack(int64_t start);
    bool WriteConverted(size_t frames, size_t frameBytes, void (*fill)(uint8_t*, size_t, size_t, const void*),
                        const void* source);
    void AddDataBytes(uint64_t count);
    size_t PullBytes(uint8_t* bytes, size_t count, bool& failed);
    using StoreFrames = void (*)(const uint8_t* bytes, size_t align, size_t first, size_t count, void* target);
    size_t PullFrames(size_t n, StoreFrames store, void* target, bool& failed);
    bool SetDeviceFormat(int ch, int bit, int smpl);
    void AllocRing(int size);
    void SetUpBuffers(std::unique_ptr<uint8_t[]> (&storage)[2], int length);
    void ReleaseBuffers(std::unique_ptr<uint8_t[]> (&storage)[2]);
    void FinishAny();
    void StopPlay();
    void CloseCapture();
    void CloseFile();
    uint8_t* Scratch();

    WaveFormat m_wfx{};
    DeviceBuffer m_hdr[2]{};
    DeviceBuffer* m_curHdr = nullptr;
    std::unique_ptr<ISoundDevice> m_hWaveIn;
    std::unique_ptr<ISoundDevice> m_hWaveOut;
    std::unique_ptr<uint8_t[]> m_playBuf[2];
    WavHeader m_wavh{};
    IFileSystem& m_files;
    // The file being read or written: m_ownedFile, or one the caller of OpenWrite(IFile&) keeps.
    IFile* m_file = nullptr;
    std::unique_ptr<IFile> m_ownedFile;
    FileError m_fileError = FileError::None;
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
