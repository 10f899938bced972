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

// The threads a job started here may use: WorkerCount(), or 1 from within
// parallel work (whose threads are all busy).
unsigned WorkersHere();

// work(w) for every w below workers, w = 0 on the caller's thread and the
// others on threads kept waiting between calls (started anew only when a
// call from another thread holds them); returns when all are done. Called
// from within such work, it runs work(0) alone: the threads are busy.
void RunOnWorkers(unsigned workers, const std::function<void(unsigned)>& work);

// job(worker, i) for every i below count, shared out over at most workers
// threads (the caller's own is worker 0), each taking the next i when done.
template <typename Job> void OnWorkers(unsigned workers, std::size_t count, const Job& job)
{
    std::atomic<std::size_t> next {0};
    RunOnWorkers(static_cast<unsigned>(std::min<std::size_t>(workers, count)), [&](unsigned worker) {
        for (std::size_t i; (i = next++) < count;) {
            job(worker, i);
        }
    });
}

// Calls work(i) for every i below tasks, over at most WorkersHere() threads
// (this one among them), and returns when all are done. Each task should
// write only its own results, so they are the same however many threads ran.
template <class Work> void OnWorkers(std::size_t tasks, const Work& work)
{
    OnWorkers(WorkersHere(), tasks, [&work](unsigned, std::size_t i) { work(i); });
}

} // namespace hangul

#endif
