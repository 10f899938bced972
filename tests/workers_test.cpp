// SPDX-License-Identifier: MIT
// The worker threads: every part of every call runs once, calls made from
// within a part included, and threads left idle take such calls' parts.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <pthread.h>
#endif

#include "hangul/workers.hpp"

namespace {

TEST(Workers, EveryItemOfNestedCallsRunsOnce)
{
    constexpr std::size_t Outer = 24;
    constexpr std::size_t Middle = 7;
    constexpr std::size_t Inner = 5;
    std::vector<std::atomic<int>> runs(Outer * Middle * Inner);
    // More workers than processors as well as fewer: the parts nobody takes
    // run on the caller's thread.
    hangul::OnWorkers(3, Outer, [&](unsigned, std::size_t a) {
        hangul::OnWorkers(Middle, [&](std::size_t b) {
            hangul::OnWorkers(hangul::WorkerCount() + 2, Inner,
                [&](unsigned, std::size_t c) { ++runs[(a * Middle + b) * Inner + c]; });
        });
    });
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].load(), 1) << "item " << i;
    }
}

// Worker 0 starts with every item; each other worker, out of its own, takes
// the back half of the longest stretch (the first of equals), runs its
// first item and keeps the rest.
TEST(Workers, AWorkerOutOfItemsTakesTheBackHalfOfTheLongestStretch)
{
    hangul::ItemStretches items(3, 10);
    const struct {
        unsigned worker;
        bool taken;
        std::size_t item;
    } steps[] = {
        {0, true, 0}, // 1-9 left to worker 0
        {1, true, 5}, // of 1-9: worker 0 keeps 1-4, worker 1 has 6-9
        {2, true, 3}, // of 1-4, before 6-9: worker 0 keeps 1-2, worker 2 has 4
        {0, true, 1},
        {0, true, 2},
        {0, true, 8}, // of 6-9: worker 1 keeps 6-7, worker 0 has 9
        {1, true, 6},
        {1, true, 7},
        {1, true, 9}, // of the stretches of one, worker 0's
        {2, true, 4},
        {2, false, 0},
        {0, false, 0},
        {1, false, 0},
    };
    for (const auto& step : steps) {
        std::size_t item = 0;
        const bool taken = items.Next(step.worker, item);
        EXPECT_EQ(taken, step.taken) << "worker " << step.worker;
        if (taken && step.taken) {
            EXPECT_EQ(item, step.item) << "worker " << step.worker;
        }
    }
}

// Items so short that the workers take from each other's stretches while
// their owners take from the front: none is lost or run twice.
TEST(Workers, EveryItemRunsOnceWhileWorkersTakeEachOthersStretches)
{
    constexpr std::size_t Items = 200000;
    std::vector<std::atomic<int>> runs(Items);
    hangul::OnWorkers(8, Items, [&](unsigned, std::size_t item) { ++runs[item]; });
    std::size_t wrong = 0;
    for (const std::atomic<int>& count : runs) {
        wrong += count.load() == 1 ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0U);
}

TEST(Workers, NoTwoThreadsRunAsOneWorker)
{
    constexpr unsigned Workers = 4;
    std::array<std::atomic<int>, Workers> inside {};
    std::atomic<bool> overlapped {false};
    hangul::OnWorkers(Workers, 400, [&](unsigned worker, std::size_t) {
        if (++inside[worker] != 1) {
            overlapped = true;
        }
        std::this_thread::yield();
        --inside[worker];
    });
    EXPECT_FALSE(overlapped);
}

TEST(Workers, WhatAPartThrowsReachesTheCallerAfterEveryPartEnded)
{
    constexpr std::size_t Items = 200;
    std::atomic<std::size_t> done {0};
    EXPECT_THROW(hangul::OnWorkers(4, Items,
                     [&](unsigned, std::size_t item) {
                         if (item == 37) {
                             throw std::runtime_error("item 37");
                         }
                         ++done;
                     }),
        std::runtime_error);
    EXPECT_EQ(done.load(), Items - 1);
}

// One part of the outer call ends at once; the other makes a call whose
// first part waits for its second to start. Only a thread that takes the
// inner call's part while the first waits lets it go on.
TEST(Workers, IdleThreadsTakePartsOfCallsMadeWithinParts)
{
    if (hangul::WorkerCount() < 2) {
        GTEST_SKIP() << "needs two processors";
    }
    std::mutex mutex;
    std::condition_variable started;
    bool secondStarted = false;
    bool waitedInVain = false;
    hangul::OnWorkers(2, 2, [&](unsigned, std::size_t item) {
        if (item == 1) {
            return;
        }
        hangul::RunOnWorkers(2, [&](unsigned part) {
            std::unique_lock<std::mutex> lock(mutex);
            if (part == 0) {
                waitedInVain = !started.wait_for(lock, std::chrono::seconds(20), [&] { return secondStarted; });
            } else {
                secondStarted = true;
                started.notify_all();
            }
        });
    });
    EXPECT_FALSE(waitedInVain);
    EXPECT_TRUE(secondStarted);
}

#if !defined(_WIN32)
// A signal that ends the program goes to the caller's threads, whose
// handlers remove its temporary files: the pool's threads hold it back.
TEST(Workers, PoolThreadsLeaveEndingSignalsToTheCaller)
{
    if (hangul::WorkerCount() < 2) {
        GTEST_SKIP() << "needs two processors";
    }
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> poolThreads {0};
    std::atomic<int> holding {0};
    hangul::OnWorkers(hangul::WorkerCount(), 64, [&](unsigned, std::size_t) {
        // Long enough that the pool's threads, woken, take some.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (std::this_thread::get_id() == caller) {
            return;
        }
        ++poolThreads;
        sigset_t mask;
        ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &mask), 0);
        if (sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGHUP) == 1) {
            ++holding;
        }
    });
    sigset_t mine;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &mine), 0);
    EXPECT_EQ(sigismember(&mine, SIGTERM), 0) << "the caller's mask is as it was";
    ASSERT_GT(poolThreads.load(), 0);
    EXPECT_EQ(holding.load(), poolThreads.load());
}
#endif

} // namespace
