// What a method tells while it runs: the phase and the fraction done. Methods only
// call it; the command line draws it (cli/progress_bar.h), tests pass one that
// draws nothing.
#ifndef OTBOUNDS_METHODS_PROGRESS_METER_H
#define OTBOUNDS_METHODS_PROGRESS_METER_H

#include <string>

class progress_meter {
 public:
  virtual ~progress_meter() = default;
  // The phase and the fraction of it done, in [0, 1].
  virtual void show(const std::string& phase, double fraction) = 0;
  // The run is over.
  virtual void finish() = 0;
};

#endif
