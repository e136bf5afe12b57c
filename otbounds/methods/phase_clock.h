// The one clock that times the phases of a run (parsing and checks, sign proof,
// each step of a method), so that every phase is measured the same way: steady
// clock, seconds as a double, one entry per phase in the order they ran.
#ifndef OTBOUNDS_METHODS_PHASE_CLOCK_H
#define OTBOUNDS_METHODS_PHASE_CLOCK_H

#include <chrono>
#include <string>
#include <vector>

#include "otbounds/methods/transport_bounds.h"

namespace otbounds {

class phase_clock {
 public:
  // Appends the phases it times to into, which must outlive the clock.
  explicit phase_clock(std::vector<phase_time>& into);

  // Ends the running phase, if any, and starts the phase name.
  void start(const std::string& name);
  // Ends the running phase, if any, appending its name and seconds.
  void stop();

 private:
  using clock_type = std::chrono::steady_clock;
  std::vector<phase_time>& into_;
  std::string running_;  // empty: no phase running
  clock_type::time_point since_;
};

}  // namespace otbounds

#endif
