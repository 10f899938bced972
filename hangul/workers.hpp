// SPDX-License-Identifier: MIT
// How many threads a parallel job may use, and sharing a job out over them.
#ifndef HANGUL_WORKERS_HPP
#define HANGUL_WORKERS_HPP

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>

namespace hangul {

// The processors this process may run on (its CPU affinity where the system
// has one), at least 1; always 1 in a build without threads.
unsigned WorkerCount();

// work(w) once for every w below workers, each on the caller's thread or on
// one of the WorkerCount() - 1 threads kept waiting between calls, whichever
// takes it first; returns when all are done. Calls from within such work
// are shared out so too: a thread whose own work is done takes theirs. What
// a part throws is thrown here once all parts have ended.
void RunOnWorkers(unsigned workers, const std::function<void(unsigned)>& work);

// job(worker, i) for every i below count, shared out over at most workers
// threads, each taking the next i when done; no two threads run as the same
// worker at once, so a worker's own state needs no lock.
template <typename Job> void OnWorkers(unsigned workers, std::size_t count, const Job& job)
{
    std::atomic<std::size_t> next {0};
    RunOnWorkers(static_cast<unsigned>(std::min<std::size_t>(workers, count)), [&](unsigned worker) {
        for (std::size_t i; (i = next++) < count;) {
            job(worker, i);
        }
    });
}

// Calls work(i) for every i below tasks, over at most WorkerCount() threads
// (this one among them), and returns when all are done. Each task should
// write only its own results, so they are the same however many threads ran.
template <class Work> void OnWorkers(std::size_t tasks, const Work& work)
{
    OnWorkers(WorkerCount(), tasks, [&work](unsigned, std::size_t i) { work(i); });
}

} // namespace hangul

#endif
