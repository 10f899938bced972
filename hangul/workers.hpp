// SPDX-License-Identifier: MIT
// How many threads a parallel job may use.
#ifndef HANGUL_WORKERS_HPP
#define HANGUL_WORKERS_HPP

namespace hangul {

// The processors this process may run on (its CPU affinity where the system
// has one), at least 1; always 1 in a build without threads.
unsigned WorkerCount();

} // namespace hangul

#endif
