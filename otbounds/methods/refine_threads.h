// Work shared among threads for the refine method: each thread gets its own copy
// of the cost (its evaluation box is per object) and rows are handed out in turn.
// Every row is computed by exactly one thread, from the same inputs whatever the
// number of threads, so results do not depend on the number of threads.
#ifndef OTBOUNDS_METHODS_REFINE_THREADS_H
#define OTBOUNDS_METHODS_REFINE_THREADS_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#include "otbounds/methods/refine_cost.h"

namespace otbounds {

// A number of threads that replaces the machine's while positive (0: the machine's).
inline std::atomic<int>& refine_thread_setting() {
  static std::atomic<int> threads{0};
  return threads;
}

// Threads to use: the machine's, from 1 to 8, unless a refine_thread_limit says
// otherwise.
inline int refine_thread_count() {
  const int set = refine_thread_setting().load();
  if (set > 0) return set;
  const unsigned hw = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(hw, 1u, 8u));
}

// For its lifetime, refine uses the given number of threads (at least 1) in the
// whole process; the number before is restored at its end. Results are the same
// for any number, which is what it lets a caller check.
class refine_thread_limit {
 public:
  explicit refine_thread_limit(int threads)
      : before_(refine_thread_setting().exchange(std::max(threads, 1))) {}
  ~refine_thread_limit() { refine_thread_setting().store(before_); }
  refine_thread_limit(const refine_thread_limit&) = delete;
  refine_thread_limit& operator=(const refine_thread_limit&) = delete;

 private:
  int before_;
};

// Runs body(row, cost) for every row in [0, rows).
template <typename Body>
void for_rows(std::size_t rows, const refine_cost& cost, Body body) {
  std::atomic<std::size_t> next{0};
  const auto work = [&]() {
    const refine_cost own = cost;
    for (std::size_t r = next++; r < rows; r = next++) body(r, own);
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < refine_thread_count(); ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
}

}  // namespace otbounds

#endif
