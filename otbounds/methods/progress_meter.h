// What a method tells while it runs: the phase and the fraction done, and the
// enclosure at the end of each level. Methods only
// call it; the command line draws it (cli/progress_bar.h), tests pass one that
// draws nothing.
#ifndef OTBOUNDS_METHODS_PROGRESS_METER_H
#define OTBOUNDS_METHODS_PROGRESS_METER_H

#include <string>

#include "interval/interval.h"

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
};

#endif
