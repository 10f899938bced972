// SPDX-License-Identifier: MIT
#include "hangul/workers.hpp"

#if defined(__linux__)
#include <sched.h>
#endif
#include <algorithm>
#include <thread>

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

} // namespace hangul
