#include "load/LoadPool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <mutex>
#include <vector>

#include "tests/support/Gate.h"

namespace {

// Every job runs exactly once, whatever the number of threads; below two threads none is started and the caller
// runs the jobs itself.
TEST(LoadPool, Start_ManyJobs_EachRunsOnce)
{
    for (const std::size_t threads : {0u, 1u, 2u, 3u, 8u}) {
        constexpr std::size_t kJobs = 50;
        std::vector<int> runs(kJobs, 0);
        std::size_t finished = 0;
        CLoadPool pool;
        CLoadPool::Jobs jobs;
        jobs.m_count = kJobs;
        jobs.m_run = [&](std::size_t i) {
            const std::unique_lock<std::mutex> guard = pool.Lock();
            ++runs[i];
            ++finished;
            pool.Notify();
        };
        const std::size_t started = pool.Start(threads, jobs);
        EXPECT_EQ(started, threads < 2 ? 0u : threads) << threads;
        EXPECT_EQ(pool.Threaded(), started != 0);
        if (!pool.Threaded()) {
            for (std::size_t i = 0; i < kJobs; ++i)
                jobs.m_run(i);
        }
        {
            std::unique_lock<std::mutex> guard = pool.Lock();
            pool.Wait(guard, [&] { return finished == kJobs; });
        }
        pool.Join();
        EXPECT_EQ(runs, std::vector<int>(kJobs, 1)) << threads;
    }
}

TEST(LoadPool, Start_NoJobs_RunsNothingAndJoins)
{
    CLoadPool pool;
    CLoadPool::Jobs jobs;
    bool ran = false;
    jobs.m_run = [&](std::size_t) { ran = true; };
    EXPECT_EQ(pool.Start(4, jobs), 4u);
    pool.Join();
    EXPECT_FALSE(ran);
    EXPECT_EQ(CLoadPool::ThreadCount(4, 0), 0u);
    EXPECT_EQ(CLoadPool::ThreadCount(4, 3), 3u);
    EXPECT_GE(CLoadPool::ThreadCount(0, 1000), 1u);
}

// Stop while two jobs run: they finish, and no thread takes another.
TEST(LoadPool, Stop_WhileJobsRun_NoFurtherJobIsTaken)
{
    CLoadPool pool;
    std::vector<std::size_t> ran;
    Gate release;
    CLoadPool::Jobs jobs;
    jobs.m_count = 10;
    jobs.m_run = [&](std::size_t i) {
        {
            const std::unique_lock<std::mutex> guard = pool.Lock();
            ran.push_back(i);
            pool.Notify();
        }
        release.Wait();
    };
    ASSERT_EQ(pool.Start(2, jobs), 2u);
    {
        std::unique_lock<std::mutex> guard = pool.Lock();
        pool.Wait(guard, [&] { return ran.size() == 2; });
    }
    pool.Stop();
    release.Open();
    pool.Join();
    EXPECT_EQ(ran.size(), 2u);
}

// A job held back by mayStart is told as waiting and starts once its owner makes room; on Stop it is given up.
TEST(LoadPool, MayStart_NoRoom_JobWaitsUntilNotifiedAndIsGivenUpOnStop)
{
    CLoadPool pool;
    std::size_t room = 1;
    std::vector<std::size_t> ran;
    std::vector<std::size_t> waited;
    CLoadPool::Jobs jobs;
    jobs.m_count = 3;
    jobs.m_mayStart = [&](std::size_t i) { return i < room; };
    // Told with the pool's lock held, which this test waits on.
    jobs.m_waiting = [&](std::size_t i) {
        waited.push_back(i);
        pool.Notify();
    };
    jobs.m_run = [&](std::size_t i) {
        const std::unique_lock<std::mutex> guard = pool.Lock();
        ran.push_back(i);
        pool.Notify();
    };
    ASSERT_EQ(pool.Start(2, jobs), 2u);
    {
        std::unique_lock<std::mutex> guard = pool.Lock();
        // Job 0 ran; job 1, taken next, waits for room (and job 2 may wait behind it on the other thread).
        pool.Wait(guard, [&] { return ran.size() == 1 && !waited.empty(); });
        EXPECT_EQ(ran, std::vector<std::size_t>{0});
        EXPECT_EQ(waited.front(), 1u);
        room = 2;
        pool.Notify();
        pool.Wait(guard, [&] { return ran.size() == 2; });
    }
    pool.Stop();
    pool.Join();
    EXPECT_EQ(ran, (std::vector<std::size_t>{0, 1}));
}

} // namespace
