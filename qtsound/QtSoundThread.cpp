#include "qtsound/QtSoundThread.h"

#include <QCoreApplication>
#include <condition_variable>

namespace {

// The thread that runs, for the application's teardown to stop.
std::atomic<QtSoundThread*> g_started{nullptr};

// The sound thread must end while the application object still exists: its devices and event loop belong to it.
void StopStartedThread()
{
    if (QtSoundThread* thread = g_started.exchange(nullptr))
        thread->Stop();
}

} // namespace

QtSoundThread::~QtSoundThread()
{
    Stop();
}

bool QtSoundThread::IsCurrent() const
{
    return QThread::currentThread() == m_running.load();
}

bool QtSoundThread::StartLocked()
{
    if (m_thread != nullptr)
        return true;
    if (QCoreApplication::instance() == nullptr)
        return false;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("kolvane-sound"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
    m_running = m_thread;
    g_started = this;
    qAddPostRoutine(StopStartedThread);
    return true;
}

bool QtSoundThread::Run(const std::function<void()>& job)
{
    if (IsCurrent()) {
        job();
        return true;
    }
    // Held across the wait: jobs never take this lock, and Stop must not pull the thread away under a job.
    std::lock_guard<std::mutex> hold(m_lock);
    if (!StartLocked())
        return false;
    // The hand-back goes through a standard lock, so that everything the job did is plainly seen by the caller
    // (and by the thread checkers, which do not see inside Qt's own blocking calls).
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    QMetaObject::invokeMethod(
        m_context,
        [&] {
            job();
            std::lock_guard<std::mutex> finished(doneLock);
            done = true;
            doneSignal.notify_one();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> wait(doneLock);
    doneSignal.wait(wait, [&done] { return done; });
    return true;
}

void QtSoundThread::Stop()
{
    QtSoundThread* self = this;
    g_started.compare_exchange_strong(self, nullptr);
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_thread == nullptr)
        return;
    // The context goes with the thread's last deferred deletions.
    m_context->deleteLater();
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_context = nullptr;
    m_running = nullptr;
}
