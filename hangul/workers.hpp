// SPDX-License-Identifier: MIT
// How many threads a parallel job may use, and sharing a job out over them.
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

// job(worker, i) for every i below count, shared out over at most workers
// threads (the caller's own is worker 0), each taking the next i when done.
template <typename Job> void OnWorkers(unsigned workers, std::size_t count, const Job& job)
{
    std::atomic<std::size_t> next {0};
    const auto work = [&](unsigned worker) {
        for (std::size_t i; (i = next++) < count;) {
            job(worker, i);
        }
    };
    std::vector<std::thread> running;
    for (unsigned t = 1; t < std::min<std::size_t>(workers, count); ++t) {
        running.emplace_back(work, t);
    }
    work(0);
    for (std::thread& thread : running) {
        thread.join();
    }
}

} // namespace hangul

#endif
