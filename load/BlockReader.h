#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/Sound.h"

// The samples of a recording in blocks of kBlockSamples, as the load's block loop takes them: either read on the
// caller's thread when asked for, or read ahead on a thread of its own into a small ring while the caller decodes the
// block before. Both hand out the same blocks from the same ReadMono calls, so a short read, a read error or the end
// of the file ends the blocks at the same sample either way.
class CBlockReader {
public:
    enum class Mode {
        OnCaller, // every block is read when Next asks for it
        Ahead,    // a reader thread keeps up to ringBlocks blocks read ahead
    };
    // The ring of the read-ahead: 1 MiB. Each side waits for half a ring at a time, so a larger ring costs fewer
    // wake-ups; past 16 blocks the reader got no faster on the 50,000-transmission recording (2 GB), and 8 cost it
    // about a twentieth more processor time.
    static constexpr int kRingBlocks = 16;
    // How long the caller waits for half a ring before it takes a single block: the load's interval between two
    // looks at its window's events.
    static constexpr std::chrono::milliseconds kCallerPatience{10};

    // sound is open for reading at the first sample to hand out; it belongs to the reader (its thread reads it) until
    // Finish, and must outlive the object. At most samples samples are read. Ahead with ringBlocks under 1 reads
    // on the caller; a reader thread that the system will not start does too, so the blocks come either way.
    CBlockReader(CSound& sound, uint64_t samples, Mode mode, int ringBlocks = kRingBlocks);
    // Finishes.
    ~CBlockReader();
    CBlockReader(const CBlockReader&) = delete;
    CBlockReader& operator=(const CBlockReader&) = delete;

    // The next block: points samples at it (valid until the next call of Next or Finish) and returns its length.
    // Returns 0, leaving samples null, once the blocks have ended: every sample asked for was read, or a read
    // delivered nothing (the end of the file or a read error; after Finish the sound's GetFileError tells which).
    // Also 0 after Finish.
    int Next(const int16_t*& samples);
    // Stops the reading: a reader thread finishes the read it is in, reads nothing more and is joined; the ring is
    // freed. Afterwards the caller may use the sound again. Does nothing the second time.
    void Finish();
    // Whether a reader thread was started.
    bool Threaded() const { return m_wasThreaded; }

private:
    // One ReadMono of the next block's length into into; counts the samples off. Returns what ReadMono returned.
    int ReadBlock(int16_t* into);
    int16_t* Slot(uint64_t block) { return m_ring.data() + (block % m_slots) * kBlockSamples; }
    void Run();

    CSound& m_sound;
    uint64_t m_remaining; // the reader's alone (the reader thread's while it runs)
    std::vector<int16_t> m_ring;
    std::vector<int> m_lengths; // per slot; written by the reader before it publishes the slot
    uint64_t m_slots = 1;
    // How many free slots, or filled ones, wake a side that waits for them: about half the ring, so that each side
    // is woken once per several blocks rather than once per block.
    uint64_t m_wakeLevel = 1;
    bool m_wasThreaded = false;

    // The hand-off. Everything below is guarded by m_lock. The reader fills slot (m_filled % slots) outside the
    // lock: it is neither published nor held by the caller, who reads only the slots of blocks m_taken up to
    // m_filled - 1. The lock taken to publish a block (++m_filled) orders its samples before the caller's taking
    // it; the lock taken to release one (++m_taken) orders the caller's last read of it before the reader's
    // refilling it. Each side waits only on a state of these counts (and m_ended, m_stop) that the other side
    // changes under the lock, and it tells the other side only when that side waits (m_*Waits, also under the
    // lock) and what it waits for is there, so no wake-up is lost and none is needed per block. Neither waits for the
    // other at once: the caller waits only on an empty ring, the reader only on a full one. The caller's patience
    // only lowers, under the lock, what it waits for (m_callerNeeds), which the reader reads under the lock too.
    // Everything the reader thread reads outside the lock (the ring's size, m_remaining, the sound) is set before
    // it starts and left to it until it is joined.
    std::mutex m_lock;
    std::condition_variable m_changed;
    uint64_t m_filled = 0; // blocks published by the reader
    uint64_t m_taken = 0;  // blocks released by the caller; block m_taken is the one it holds when m_holding
    bool m_holding = false;
    bool m_ended = false; // the reader published its last block (or read none), or stopped
    bool m_stop = false;  // Finish asks the reader to stop
    bool m_readerWaits = false;
    bool m_callerWaits = false;
    uint64_t m_callerNeeds = 1; // the published blocks that the waiting caller waits for
    std::thread m_thread;
};
