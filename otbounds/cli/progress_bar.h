// Progress of a long run on an error stream: a one-line bar redrawn in place on a
// terminal, one plain line per phase elsewhere (a file or a pipe keeps no
// carriage returns or escape sequences).
#ifndef OTBOUNDS_CLI_PROGRESS_BAR_H
#define OTBOUNDS_CLI_PROGRESS_BAR_H

#include <chrono>
#include <iosfwd>
#include <limits>
#include <string>

#include "otbounds/methods/progress_meter.h"

namespace otbounds {

class progress_bar : public progress_meter {
 public:
  // Draws on err, redrawing in place (carriage return, ESC[K) only when
  // terminal is true; a null stream makes show and finish do nothing. The run's
  // time limit ends seconds from now.
  explicit progress_bar(std::ostream* err, bool terminal = false,
                        double seconds = std::numeric_limits<double>::infinity());

  // On a terminal: shows the phase and the fraction done (clamped to [0, 1]),
  // redrawn only when the whole percentage or the phase changes. Elsewhere: writes
  // "progress: <phase>" and a line end when a phase begins, nothing else.
  void show(const std::string& phase, double fraction) override;
  // Ends the bar's line on a terminal, if anything was drawn.
  void finish() override;
  double seconds_left() const override;

 private:
  std::ostream* err_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_;
  double seconds_;
  std::string phase_;
  int percent_ = -1;
};

}  // namespace otbounds

#endif
