#include "load/BlockReader.h"

#include <algorithm>
#include <chrono>
#include <system_error>

CBlockReader::CBlockReader(CSound& sound, uint64_t samples, Mode mode, int ringBlocks)
    : m_sound(sound), m_remaining(samples)
{
    const bool ahead = mode == Mode::Ahead && ringBlocks >= 1;
    m_slots = ahead ? static_cast<uint64_t>(ringBlocks) : 1;
    m_wakeLevel = std::max<uint64_t>(1, m_slots / 2);
    m_ring.resize(m_slots * kBlockSamples);
    m_lengths.resize(m_slots, 0);
    if (!ahead || m_remaining == 0)
        return;
    try {
        m_thread = std::thread([this] { Run(); });
        m_wasThreaded = true;
    } catch (const std::system_error&) {
        // Without a second thread the caller reads each block itself, as it would without the read-ahead.
        m_slots = 1;
        m_ring.resize(kBlockSamples);
        m_ring.shrink_to_fit();
    }
}

CBlockReader::~CBlockReader()
{
    Finish();
}

int CBlockReader::ReadBlock(int16_t* into)
{
    const int wanted = m_remaining > kBlockSamples ? kBlockSamples : static_cast<int>(m_remaining);
    const int got = m_sound.ReadMono(into, wanted);
    if (got > 0)
        m_remaining -= static_cast<uint64_t>(got);
    return got;
}

void CBlockReader::Run()
{
    for (;;) {
        uint64_t block = 0;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            if (m_filled - m_taken >= m_slots && !m_stop) {
                m_readerWaits = true;
                m_changed.wait(guard, [this] { return m_stop || m_slots - (m_filled - m_taken) >= m_wakeLevel; });
                m_readerWaits = false;
            }
            if (m_stop) {
                m_ended = true;
                return;
            }
            block = m_filled;
        }
        int16_t* slot = Slot(block);
        const int got = ReadBlock(slot);
        bool wake = false;
        bool ended = false;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            if (got > 0) {
                m_lengths[block % m_slots] = got;
                ++m_filled;
            }
            // A read that delivers nothing is the end of the blocks, whatever the header promised.
            ended = got <= 0 || m_remaining == 0;
            if (ended)
                m_ended = true;
            wake = m_callerWaits && (ended || m_filled - m_taken >= m_callerNeeds);
        }
        if (wake)
            m_changed.notify_all();
        if (ended)
            return;
    }
}

int CBlockReader::Next(const int16_t*& samples)
{
    samples = nullptr;
    if (!m_wasThreaded) {
        if (m_ended || m_remaining == 0)
            return 0;
        const int got = ReadBlock(m_ring.data());
        m_ended = got <= 0 || m_remaining == 0;
        if (got <= 0)
            return 0;
        samples = m_ring.data();
        return got;
    }
    std::unique_lock<std::mutex> guard(m_lock);
    bool wake = false;
    if (m_holding) {
        ++m_taken;
        m_holding = false;
        wake = m_readerWaits && m_slots - (m_filled - m_taken) >= m_wakeLevel;
    }
    if (m_filled == m_taken && !m_ended && !m_stop) {
        if (wake) {
            wake = false;
            m_changed.notify_all();
        }
        // Waiting for several blocks saves a wake-up per block when the decoding outruns the disk. On a slow disk
        // the caller takes the first block that came once its patience is out: its window's events then wait
        // about one read, as they did without the read-ahead.
        m_callerNeeds = m_wakeLevel;
        m_callerWaits = true;
        const auto ready = [this] { return m_ended || m_stop || m_filled - m_taken >= m_callerNeeds; };
        if (!m_changed.wait_until(guard, std::chrono::steady_clock::now() + kCallerPatience, ready)) {
            m_callerNeeds = 1;
            m_changed.wait(guard, ready);
        }
        m_callerWaits = false;
    }
    int got = 0;
    if (m_filled != m_taken && !m_stop) {
        m_holding = true;
        samples = Slot(m_taken);
        got = m_lengths[m_taken % m_slots];
    }
    guard.unlock();
    if (wake)
        m_changed.notify_all();
    return got;
}

void CBlockReader::Finish()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
        m_ended = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // The ring goes at once: what the load does next (pruning, the filter pass) builds its largest lists.
    std::vector<int16_t>().swap(m_ring);
}
