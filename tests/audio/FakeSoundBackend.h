#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/ISoundBackend.h"

// A sound system for the tests. Each open device runs a thread of its own that hands buffers back through the
// callback, as a real device would: either a given number of turns at the test's request, or as fast as it can
// (free running). An input device fills each buffer with a counting pattern (frame k holds k as a little-endian
// 32-bit number, cut to the block align); an output device logs what each buffer held when it was played.
class FakeSoundDevice final : public ISoundDevice {
public:
    // earlyFirst: an output device plays the first buffer it is given and hands it back at once, before the call
    // that gave it returns (the callback may run that early on a real device).
    FakeSoundDevice(bool input, const WaveFormat& format, DeviceProc proc, void* instance, bool freeRunning,
                    bool earlyFirst, std::shared_ptr<std::atomic<int>> live);
    ~FakeSoundDevice() override;

    bool AddBuffer(DeviceBuffer* buffer) override;
    bool Start() override;
    void Reset() override;
    void Close() override;

    // Hands back count buffers (waiting until the device holds them) and returns when their callbacks have run.
    // Returns false when the device could not do so within a few seconds.
    bool Turn(int count);
    // Stops capturing on the device's side, as a lost device does: the held buffer comes back cut short.
    void EndCapture();
    // From now on Start fails, as for a device that is busy or went away.
    void SetStartFailing(bool on);

    // Output: the buffers played that held any sound, in playing order, and the count of silent ones.
    std::vector<std::vector<uint8_t>> Played();
    int SilentTurns();
    // Output: what each AddBuffer was handed, in order (only while logging hand-overs, which free running skips).
    std::vector<std::vector<uint8_t>> HandedOver();
    // Output: every buffer played, silent ones too, in playing order (not kept while free running).
    std::vector<std::vector<uint8_t>> PlayLog();
    // How often a buffer was handed over while the device still held it.
    int DoubleHandOvers();
    // Output: waits until the device has played at least sounding buffers with sound and silent ones without.
    // Returns false when that did not happen within a few seconds (or the device closed first).
    bool WaitForPlayed(size_t sounding, int silent);

private:
    void Run();
    void GiveBack(DeviceBuffer* buffer, int recorded);
    void Fill(DeviceBuffer* buffer);

    const bool m_input;
    const WaveFormat m_format;
    const DeviceProc m_proc;
    void* const m_instance;
    const bool m_freeRunning;
    const std::shared_ptr<std::atomic<int>> m_live;
    bool m_earlyFirst;
    bool m_earlyPending = false;

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<DeviceBuffer*> m_held;
    int m_turnsWanted = 0;
    bool m_started = false;
    bool m_startFailing = false;
    bool m_stopped = false;
    bool m_resetWanted = false;
    bool m_endWanted = false;
    bool m_closing = false;
    uint64_t m_nextFrame = 0;
    std::vector<std::vector<uint8_t>> m_played;
    std::vector<std::vector<uint8_t>> m_handed;
    std::vector<std::vector<uint8_t>> m_playLog;
    int m_silent = 0;
    int m_doubleHandOvers = 0;
    std::thread m_thread;
};

class FakeSoundBackend final : public ISoundBackend {
public:
    FakeSoundBackend(std::vector<std::string> inputs, std::vector<std::string> outputs);
    ~FakeSoundBackend() override;

    std::vector<SoundDeviceEntry> InDevices() override { return Listed(m_inputs); }
    std::vector<SoundDeviceEntry> OutDevices() override { return Listed(m_outputs); }
    std::unique_ptr<ISoundDevice> OpenIn(const SoundDeviceEntry& device, const WaveFormat& format, DeviceProc proc,
                                         void* instance) override;
    std::unique_ptr<ISoundDevice> OpenOut(const SoundDeviceEntry& device, const WaveFormat& format, DeviceProc proc,
                                          void* instance) override;

    // Devices opened from now on run free instead of waiting for Turn.
    void SetFreeRunning(bool on) { m_freeRunning = on; }
    // Output devices opened from now on play their first buffer at once (see FakeSoundDevice).
    void SetEarlyFirst(bool on) { m_earlyFirst = on; }
    // Devices refuse to open from now on.
    void SetRefusing(bool on) { m_refusing = on; }
    // Input devices opened from now on cannot start capturing.
    void SetStartFailing(bool on) { m_startFailing = on; }
    // Right after the next listing of either kind the lists become these, as when devices are plugged in or out
    // between a listing and an open. A name that was listed before stays the same device (keeps its id).
    void ChangeListsAfterNextListing(std::vector<std::string> inputs, std::vector<std::string> outputs);
    // The devices opened so far, in order (owned by their CSound; valid only while it keeps them open).
    FakeSoundDevice* Device(size_t i) { return i < m_opened.size() ? m_opened[i] : nullptr; }
    size_t OpenedCount() const { return m_opened.size(); }
    // Devices opened and not yet destroyed.
    int LiveDevices() const { return m_live->load(); }
    // The place in its list, at the time it opened, of the device opened last.
    int LastDeviceNumber() const { return m_lastNumber; }
    // The name of the device opened last, as the list had it when it opened.
    const std::string& LastDeviceName() const { return m_lastName; }
    const WaveFormat& LastFormat() const { return m_lastFormat; }

private:
    std::unique_ptr<ISoundDevice> Open(bool input, const SoundDeviceEntry& device, const WaveFormat& format,
                                       DeviceProc proc, void* instance);
    std::vector<SoundDeviceEntry> Listed(const std::vector<SoundDeviceEntry>& list);
    std::vector<SoundDeviceEntry> Entries(const std::vector<std::string>& names,
                                          const std::vector<SoundDeviceEntry>& before);

    int m_nextId = 0;
    std::vector<SoundDeviceEntry> m_inputs;
    std::vector<SoundDeviceEntry> m_outputs;
    bool m_freeRunning = false;
    bool m_earlyFirst = false;
    bool m_refusing = false;
    bool m_startFailing = false;
    bool m_changeAfterListing = false;
    std::vector<std::string> m_nextInputs;
    std::vector<std::string> m_nextOutputs;
    std::vector<FakeSoundDevice*> m_opened;
    int m_lastNumber = -1;
    std::string m_lastName;
    WaveFormat m_lastFormat{};
    std::shared_ptr<std::atomic<int>> m_live = std::make_shared<std::atomic<int>>(0);
    ISoundBackend* m_previous = nullptr;
};
