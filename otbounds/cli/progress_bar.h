// A one-line progress bar for long runs, redrawn in place on an error stream.
#ifndef OTBOUNDS_CLI_PROGRESS_BAR_H
#define OTBOUNDS_CLI_PROGRESS_BAR_H

#include <iosfwd>
#include <string>

#include "otbounds/methods/progress_meter.h"

class progress_bar : public progress_meter {
 public:
  // Draws on err; a null stream makes every call do nothing.
  explicit progress_bar(std::ostream* err);

  // Shows the phase and the fraction done (clamped to [0, 1]); redraws only when
  // the whole percentage or the phase changes.
  void show(const std::string& phase, double fraction) override;
  // Ends the line, if anything was drawn.
  void finish() override;

 private:
  std::ostream* err_;
  std::string phase_;
  int percent_ = -1;
};

#endif
