#pragma once

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <mutex>

// The thread the Qt sound devices live on: a QThread with its own event loop, so the devices' buffers come back on
// it while the objects' users go on with their own work. It starts at the first job once a QCoreApplication exists
// and stops when the application object goes.
class QtSoundThread {
public:
    QtSoundThread() = default;
    ~QtSoundThread();
    QtSoundThread(const QtSoundThread&) = delete;
    QtSoundThread& operator=(const QtSoundThread&) = delete;

    // Runs job on the sound thread and waits for it; runs it at once when called on the sound thread. Returns
    // false, without running it, when the thread is not running and cannot start (no QCoreApplication).
    bool Run(const std::function<void()>& job);
    // Ends the thread's event loop and waits for it. Jobs after this start it again if an application exists.
    void Stop();
    bool IsCurrent() const;

private:
    bool StartLocked();

    std::mutex m_lock;
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;
    std::atomic<QThread*> m_running{nullptr};
};
