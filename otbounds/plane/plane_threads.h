// Work shared among threads in the two-dimensional methods: tasks are handed out
// in turn and each is done by exactly one thread from the same inputs, whatever
// the number of threads, so results do not depend on it. The body learns which
// thread runs it, so that it can use that thread's own evaluators (compiled
// expressions keep their registers inside and must not be shared).
#ifndef OTBOUNDS_PLANE_PLANE_THREADS_H
#define OTBOUNDS_PLANE_PLANE_THREADS_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace otbounds {

// Threads to use: the machine's, from 1 to 8.
inline int plane_thread_count() {
  const unsigned hw = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(hw, 1u, 8u));
}

// Runs body(task, thread) for every task in [0, tasks), thread in
// [0, plane_thread_count()).
template <typename Body>
void run_tasks(std::size_t tasks, Body body) {
  std::atomic<std::size_t> next{0};
  const auto work = [&](int thread) {
    for (std::size_t t = next++; t < tasks; t = next++) body(t, thread);
  };
  std::vector<std::thread> pool;
  const int threads = static_cast<int>(std::min<std::size_t>(plane_thread_count(), tasks));
  for (int t = 1; t < threads; ++t) pool.emplace_back(work, t);
  work(0);
  for (std::thread& t : pool) t.join();
}

}  // namespace otbounds

#endif
