/*
 * Shows progress on an error stream and reports the time left against a limit counted from
 * construction. On a terminal, show redraws a 30-column bar in place; elsewhere it writes one line
 * per new phase. phase_ and percent_ hold what was last shown, so repeats draw nothing, and finish
 * resets them so the next show draws again.
 */
#include "otbounds/cli/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace otbounds {

namespace {
constexpr int kBarWidth = 30;
}

progress_bar::progress_bar(std::ostream* err, bool terminal, double seconds)
    : err_(err), terminal_(terminal), start_(std::chrono::steady_clock::now()), seconds_(seconds) {}

double progress_bar::seconds_left() const {
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start_;
  return seconds_ - spent.count();
}

void progress_bar::show(const std::string& phase, double fraction) {
  if (err_ == nullptr) return;
  if (!terminal_) {
    if (phase == phase_) return;
    phase_ = phase;
    *err_ << "progress: " << phase << "\n" << std::flush;
    return;
  }
  const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
  const int percent = static_cast<int>(f * 100.0);
  if (percent == percent_ && phase == phase_) return;
  percent_ = percent;
  phase_ = phase;
  // A fraction of 0.5 fills 15 of the 30 columns.
  const int filled = static_cast<int>(f * kBarWidth);
  *err_ << "\r[" << std::string(filled, '#') << std::string(kBarWidth - filled, ' ') << "] "
        << percent << "% " << phase << "\x1b[K" << std::flush;
}

void progress_bar::finish() {
  if (err_ == nullptr) return;
  if (terminal_ && percent_ >= 0) *err_ << '\n' << std::flush;
  percent_ = -1;
  phase_.clear();
}

}  // namespace otbounds
