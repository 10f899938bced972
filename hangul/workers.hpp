// SPDX-License-Identifier: MIT
// How many threads a parallel job may use.
#ifndef HANGUL_WORKERS_HPP
#define HANGUL_WORKERS_HPP

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace hangul {

// The processors this process may run on (its CPU affinity where the system
// has one), at least 1; always 1 in a build without threads.
unsigned WorkerCount();

// Calls work(i) for every i below tasks, over at most WorkerCount() threads
// (this one among them), and returns when all are done. Each task should
// write only its own results, so they are the same however many threads ran.
template <class Work> void OnWorkers(std::size_t tasks, const Work& work)
{
    std::atomic<std::size_t> next {0};
    const auto run = [&next, &work, tasks]() {
        for (std::size_t i; (i = next++) < tasks;) {
            work(i);
        }
    };
    std::vector<std::thread> running;
    for (std::size_t t = 1; t < std::min<std::size_t>(WorkerCount(), tasks); ++t) {
        running.emplace_back(run);
    }
    run();
    for (std::thread& thread : running) {
        thread.join();
    }
}

} // namespace hangul

#endif
