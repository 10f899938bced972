// SPDX-License-Identifier: MIT
// How many threads a parallel job may use, and sharing a job out over them.
#ifndef HANGUL_WORKERS_HPP
#define HANGUL_WORKERS_HPP

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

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

// The items below a count, shared out in stretches of consecutive items,
// each taken from its front by its own worker. All start as the first
// worker's; a worker with none takes the back half of the longest stretch
// left. Consecutive items, which often share work (a walker keeps what the
// item before left), so mostly stay on one thread, and a thread that starts
// late, or a call whose items are done before the others start, splits
// nothing.
class ItemStretches {
public:
    ItemStretches(unsigned workers, std::size_t count);

    // The next item for worker into item; false once none is left.
    bool Next(unsigned worker, std::size_t& item);

private:
    // An item's stretch, from and end, in one word, so that its owner and
    // another worker taking its back half never both get an item. A
    // stretch's items are only ever taken, or moved to the worker that took
    // them, so a word once seen never comes back.
    struct alignas(64) Stretch {
        std::atomic<std::uint64_t> bounds {0};
    };
    std::unique_ptr<Stretch[]> stretches_;
    unsigned workers_;
};

// job(worker, i) for every i below count, shared out over at most workers
// threads, each worker taking items in order from a stretch of its own (see
// ItemStretches); no two threads run as the same worker at once, so a
// worker's own state needs no lock.
template <typename Job> void OnWorkers(unsigned workers, std::size_t count, const Job& job)
{
    workers = static_cast<unsigned>(std::min<std::size_t>(workers, count));
    ItemStretches items(workers, count);
    RunOnWorkers(workers, [&](unsigned worker) {
        for (std::size_t i; items.Next(worker, i);) {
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
