#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/Sound.h"

// The tests' view of CSound's insides: the ring and the queue the device engine shares with its callbacks, the
// device buffers, and the header fields whose extremes cannot be reached by writing gigabytes.
class SoundTestAccess {
public:
    static WavHeader& Header(CSound& s) { return s.m_wavh; }
    static const WaveFormat& Format(const CSound& s) { return s.m_wfx; }
    static int DeviceNumber(const CSound& s) { return s.m_devIndex; }

    // A ring of size bytes for RingWrite and RingRead, dropping blockAlign bytes at a time when it runs full.
    static void MakeRing(CSound& s, int size, uint16_t blockAlign)
    {
        s.m_wfx.blockAlign = blockAlign;
        s.AllocRing(size);
    }
    static int RingSize(const CSound& s) { return s.m_ringSize; }
    static int RingWriteIndex(const CSound& s) { return s.m_ringWrite; }
    static int RingReadIndex(const CSound& s) { return s.m_ringRead; }

    static int BufferLength(const CSound& s, int i) { return s.m_hdr[i].length; }

    static size_t QueueBytes(CSound& s)
    {
        std::lock_guard<std::mutex> hold(s.m_queueLock);
        return s.m_playQueue.size();
    }
    static void AppendToQueue(CSound& s, const std::vector<uint8_t>& bytes)
    {
        std::lock_guard<std::mutex> hold(s.m_queueLock);
        s.m_playQueue.insert(s.m_playQueue.end(), bytes.begin(), bytes.end());
    }
};
