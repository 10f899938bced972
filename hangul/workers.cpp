// SPDX-License-Identifier: MIT
#include "hangul/workers.hpp"

#if defined(__linux__)
#include <sched.h>
#endif
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "outfile/outfile.hpp"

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

constexpr int HalfBits = 32;

std::uint64_t Bounds(std::uint64_t from, std::uint64_t end) { return from << HalfBits | end; }
std::uint64_t From(std::uint64_t bounds) { return bounds >> HalfBits; }
std::uint64_t End(std::uint64_t bounds) { return bounds & 0xFFFFFFFFU; }

} // namespace

ItemStretches::ItemStretches(unsigned workers, std::size_t count)
    : stretches_(new Stretch[std::max(1U, workers)])
    , workers_(std::max(1U, workers))
{
    if (count > 0xFFFFFFFFU) {
        throw std::length_error("too many items to share out");
    }
    stretches_[0].bounds.store(Bounds(0, count), std::memory_order_relaxed);
}

bool ItemStretches::Next(unsigned worker, std::size_t& item)
{
    std::atomic<std::uint64_t>& own = stretches_[worker].bounds;
    for (;;) {
        std::uint64_t bounds = own.load(std::memory_order_relaxed);
        if (From(bounds) < End(bounds)) {
            if (own.compare_exchange_weak(bounds, Bounds(From(bounds) + 1, End(bounds)), std::memory_order_relaxed)) {
                item = From(bounds);
                return true;
            }
            continue;
        }
        // Own stretch done: the back half of the longest left, whose first
        // item is this one's and the rest its new stretch.
        unsigned longest = worker;
        std::uint64_t theirs = 0;
        for (unsigned w = 0; w < workers_; ++w) {
            const std::uint64_t other = stretches_[w].bounds.load(std::memory_order_relaxed);
            if (End(other) > From(other) && End(other) - From(other) > End(theirs) - From(theirs)) {
                longest = w;
                theirs = other;
            }
        }
        if (longest == worker) {
            return false;
        }
        const std::uint64_t middle = From(theirs) + (End(theirs) - From(theirs)) / 2;
        if (stretches_[longest].bounds.compare_exchange_weak(
                theirs, Bounds(From(theirs), middle), std::memory_order_relaxed)) {
            own.store(Bounds(middle + 1, End(theirs)), std::memory_order_relaxed);
            item = middle;
            return true;
        }
    }
}

namespace {

// Threads started once and kept waiting for parts of calls to take: a
// search makes hundreds of short parallel steps, and starting threads for
// each cost more than some of the steps. A call made from within another's
// part posts its parts like any other, and a thread whose own parts are
// done takes others' while it waits, so that no thread idles while a long
// part is left (the sizes of one `sizes` run are parts, and the searches of
// the smallest take longest).
class Pool {
public:
    void Run(unsigned workers, const std::function<void(unsigned)>& work)
    {
        Call call {&work, workers};
        std::unique_lock<std::mutex> lock(mutex_);
        const std::size_t wanted = std::min(workers, WorkerCount()) - 1;
        if (threads_.size() < wanted) {
            // The signals that end the program are left to the caller's
            // threads, whose handler removes the temporary files of outputs
            // they write: the pool's threads start with them held.
            [[maybe_unused]] const outfile::EndingSignalsHeld held;
            while (threads_.size() < wanted) {
                threads_.emplace_back(&Pool::Serve, this);
            }
        }
        open_.push_back(&call);
        wake_.notify_one();
        for (Call* waiting : waiting_) {
            waiting->done.notify_one();
        }
        while (call.finished < call.parts) {
            if (call.taken < call.parts) {
                RunPart(call, lock);
            } else if (!open_.empty()) {
                RunPart(*open_.back(), lock);
            } else {
                waiting_.push_back(&call);
                call.done.wait(lock);
                waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &call));
            }
        }
        if (call.failure) {
            std::rethrow_exception(call.failure);
        }
    }

private:
    struct Call {
        Call(const std::function<void(unsigned)>* work, unsigned parts)
            : work(work)
            , parts(parts)
        {
        }
        const std::function<void(unsigned)>* work;
        unsigned parts;
        unsigned taken = 0;
        unsigned finished = 0;
        std::condition_variable done; // its last part ended, or another call was posted
        std::exception_ptr failure; // the first a part threw, for the caller
    };

    // Takes the next part of call and runs it unlocked, waking one more
    // thread while parts are left: one at a time, so that the woken never
    // all wait for the lock at once, and a call done before they are up
    // wakes no more. What a part throws is kept for the caller, so that the
    // call still ends only when all its parts have.
    void RunPart(Call& call, std::unique_lock<std::mutex>& lock)
    {
        const unsigned part = call.taken++;
        if (call.taken == call.parts) {
            open_.erase(std::find(open_.begin(), open_.end(), &call));
        }
        const bool partsLeft = !open_.empty();
        lock.unlock();
        if (partsLeft) {
            wake_.notify_one();
        }
        std::exception_ptr failure;
        try {
            (*call.work)(part);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !call.failure) {
            call.failure = failure;
        }
        if (++call.finished == call.parts) {
            call.done.notify_one();
        }
    }

    void Serve()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !open_.empty(); });
            RunPart(*open_.back(), lock);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_; // for the pool's threads: a call posted
    std::vector<std::thread> threads_;
    std::vector<Call*> open_; // calls with parts not yet taken
    std::vector<Call*> waiting_; // calls whose callers wait, with all parts taken
};

} // namespace

void RunOnWorkers(unsigned workers, const std::function<void(unsigned)>& work)
{
    if (workers <= 1) {
        work(0);
        return;
    }
    // Never destroyed: its threads wait until the process ends.
    static Pool* const pool = new Pool;
    pool->Run(workers, work);
}

} // namespace hangul
