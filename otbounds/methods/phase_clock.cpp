/*
 * Times phases one after another with a steady clock, appending each finished phase's name and
 * seconds to a shared list.
 */
#include "otbounds/methods/phase_clock.h"

namespace otbounds {

phase_clock::phase_clock(std::vector<phase_time>& into) : into_(into) {}

void phase_clock::start(const std::string& name) {
  stop();
  running_ = name;
  since_ = clock_type::now();
}

void phase_clock::stop() {
  // Clearing the name marks that no phase is running, so a second stop adds nothing.
  if (running_.empty()) return;
  const double seconds = std::chrono::duration<double>(clock_type::now() - since_).count();
  into_.push_back({running_, seconds});
  running_.clear();
}

}  // namespace otbounds
