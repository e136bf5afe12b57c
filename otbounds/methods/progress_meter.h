// What a method tells while it runs (the phase and the fraction done, and the
// enclosure at the end of each level) and what it is told: how much of the run's
// time is left. Methods only call it; the command line draws it and keeps the time
// limit (cli/progress_bar.h), tests pass one that
// draws nothing.
#ifndef OTBOUNDS_METHODS_PROGRESS_METER_H
#define OTBOUNDS_METHODS_PROGRESS_METER_H

#include <limits>
#include <string>

#include "interval/interval.h"

namespace otbounds {

class progress_meter {
 public:
  virtual ~progress_meter() = default;
  // The phase and the fraction of it done, in [0, 1].
  virtual void show(const std::string& phase, double fraction) = 0;
  // A level of the method is done and bounds encloses the cost (each grid of
  // refine; the end of the grid and of the quadratures). A bar draws nothing of it.
  virtual void level(const std::string& phase, const interval& bounds) {
    static_cast<void>(phase);
    static_cast<void>(bounds);
  }
  // The run is over.
  virtual void finish() = 0;
  // Seconds left before the run's time limit (none unless the meter has one). A
  // method that refines stops refining when its next step would not end in time,
  // and returns the best enclosure it has, saying so in its note.
  virtual double seconds_left() const { return std::numeric_limits<double>::infinity(); }
};

}  // namespace otbounds

#endif
