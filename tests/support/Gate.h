#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// A gate one thread waits at until another opens it.
class Gate {
public:
    void Open()
    {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_open = true;
        }
        m_changed.notify_all();
    }
    // Waits until open and returns true; gives up after a long while and returns false, so that a broken test fails
    // rather than hangs.
    bool Wait()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::minutes(2), [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};
