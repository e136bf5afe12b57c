// A one-line progress bar for long runs, redrawn in place on an error stream.
#ifndef OTBOUNDS_PROGRESS_BAR_H
#define OTBOUNDS_PROGRESS_BAR_H

#include <iosfwd>
#include <string>

class progress_bar {
 public:
  // Draws on err; a null stream makes every call do nothing.
  explicit progress_bar(std::ostream* err);

  // Shows the phase and the fraction done (clamped to [0, 1]); redraws only when
  // the whole percentage or the phase changes.
  void show(const std::string& phase, double fraction);
  // Ends the line, if anything was drawn.
  void finish();

 private:
  std::ostream* err_;
  std::string phase_;
  int percent_ = -1;
};

#endif
