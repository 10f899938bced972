// SPDX-License-Identifier: MIT
#include "hangul/workers.hpp"

#if defined(__linux__)
#include <sched.h>
#endif
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace hangul {

unsigned WorkerCount()
{
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return 1;
#else
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
    }
#endif
    return std::max(1U, std::thread::hardware_concurrency());
#endif
}

namespace {

// On a pool thread, or on a caller's while it runs its part.
thread_local bool inParallelWork = false;

struct ParallelWork {
    ParallelWork() { inParallelWork = true; }
    ~ParallelWork() { inParallelWork = false; }
    ParallelWork(const ParallelWork&) = delete;
    ParallelWork& operator=(const ParallelWork&) = delete;
};

// Threads started once and woken for each call: a search makes hundreds of
// short parallel steps, and starting threads for each cost more than some
// of the steps.
class Pool {
public:
    // false, with nothing run, when another call holds the pool.
    bool Run(unsigned workers, const std::function<void(unsigned)>& work)
    {
        std::unique_lock<std::mutex> use(use_, std::try_to_lock);
        if (!use.owns_lock()) {
            return false;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            while (threads_.size() + 1 < workers) {
                threads_.emplace_back(&Pool::Serve, this, static_cast<unsigned>(threads_.size() + 1), generation_);
            }
            work_ = &work;
            taking_ = workers;
            pending_ = workers - 1;
            ++generation_;
        }
        wake_.notify_all();
        {
            const ParallelWork marked;
            work(0);
        }
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return pending_ == 0; });
        work_ = nullptr;
        return true;
    }

private:
    void Serve(unsigned index, std::uint64_t seen)
    {
        inParallelWork = true;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return generation_ != seen; });
            seen = generation_;
            if (index >= taking_) {
                continue;
            }
            const std::function<void(unsigned)>& work = *work_;
            lock.unlock();
            work(index);
            lock.lock();
            if (--pending_ == 0) {
                done_.notify_one();
            }
        }
    }

    std::mutex use_; // one call at a time
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
    const std::function<void(unsigned)>* work_ = nullptr;
    unsigned taking_ = 0; // threads below this index take part
    unsigned pending_ = 0;
    std::uint64_t generation_ = 0;
};

} // namespace

unsigned WorkersHere() { return inParallelWork ? 1 : WorkerCount(); }

void RunOnWorkers(unsigned workers, const std::function<void(unsigned)>& work)
{
    if (workers <= 1 || inParallelWork) {
        work(0);
        return;
    }
    // Never destroyed: its threads wait until the process ends.
    static Pool* const pool = new Pool;
    if (pool->Run(workers, work)) {
        return;
    }
    const auto part = [&work](unsigned worker) {
        const ParallelWork marked;
        work(worker);
    };
    std::vector<std::thread> running;
    for (unsigned w = 1; w < workers; ++w) {
        running.emplace_back(part, w);
    }
    part(0);
    for (std::thread& thread : running) {
        thread.join();
    }
}

} // namespace hangul
