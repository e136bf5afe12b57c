// Validated integration of an autonomous system x' = f(x) from a box of initial
// values at time 0 to a final time, by interval Taylor series and the
// mean-value form, with the set carried as noise columns and a QR-preconditioned
// part (Lohner's method) against the wrapping effect.
#ifndef ODE_INTEGRATOR_H
#define ODE_INTEGRATOR_H

#include <functional>
#include <vector>

#include "interval/interval.h"
#include "ode/taylor_program.h"

// One accepted step, over the times [t0, t1].
struct ode_step {
  double t0 = 0.0;
  double t1 = 0.0;
  // Every solution that starts (at time 0) in the initial box stays in this box
  // for every time in [t0, t1].
  std::vector<interval> a_priori;
  // Every such solution is in this box at time t1.
  std::vector<interval> end;
};

enum class ode_stop {
  reached,     // the final time was reached
  undefined,   // f is undefined or not smooth on an enclosure of the solutions
  blow_up,     // the enclosure stopped being finite
  step_floor,  // the step size fell below the floor
};

struct ode_settings {
  int order = 24;           // degree of the Taylor polynomial of each step
  bool keep_steps = false;  // fill ode_outcome::steps
  // Called after every accepted step with its end time and the count so far.
  std::function<void(double t, long steps)> progress;
};

struct ode_outcome {
  ode_stop stop = ode_stop::reached;
  // The enclosure holds at every time of [t_lo, t_hi]: the final time's two
  // doubles when reached, else the last time reached (t_lo = t_hi).
  double t_lo = 0.0;
  double t_hi = 0.0;
  std::vector<interval> state;  // finite and nonempty, whatever the stop
  long steps = 0;
  std::vector<ode_step> trace;  // the accepted steps, when kept
  double floor = 0.0;           // the step-size floor, for the message of step_floor
};

// Encloses the solutions of x' = f(x), x(0) in the box x0 (bounded, nonempty),
// at every time of [t_end_lo, t_end_hi] (0 <= t_end_lo <= t_end_hi, finite). When
// the integration stops early, state encloses the solutions at the last time
// reached. Every box the outcome reports is proved: it contains the exact
// solutions through every point of x0.
ode_outcome integrate(const taylor_program& f, const std::vector<interval>& x0, double t_end_lo,
                      double t_end_hi, const ode_settings& settings);

#endif
