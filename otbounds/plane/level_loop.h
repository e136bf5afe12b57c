// The loop both plane methods run: grids of m x m cells per side, m doubled from
// 8, each programme solved sparsely from the plan of the grid before and its plan
// certified, until the width is reached, the grids or the arcs run out, or the
// time limit comes. A method gives how a grid is set up and certified.
#ifndef OTBOUNDS_PLANE_LEVEL_LOOP_H
#define OTBOUNDS_PLANE_LEVEL_LOOP_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interval/interval.h"
#include "otbounds/methods/phase_clock.h"
#include "otbounds/methods/progress_meter.h"
#include "otbounds/methods/transport_bounds.h"
#include "otbounds/plane/multiscale_solve.h"
#include "otbounds/plane/site_grid.h"

namespace otbounds {

// One grid as a method sets it up: the sites of its programme (the same on both
// sides), their supplies, the programme's costs, and the certificate of its plan.
struct level_setup {
  std::shared_ptr<const block_tree> xs, ys;  // the sites' blocks
  std::vector<std::int64_t> supply, demand;  // integers summing to kNetworkMassTotal
  level_costs costs;
  // [L, U] proved from the grid's plan.
  std::function<interval(const level_plan&)> certify;
};

struct level_method {
  std::string name;         // the phases' prefix ("grid", "refine")
  std::string setup_phase;  // the phase of setup ("cell masses", "hat moments")
  std::string done_note;    // the note when the width is reached
  // Sets up the grid of m cells per side.
  std::function<level_setup(int m)> setup;
};

// Runs the grids of 8, 16, ... cells per side up to max_cells into result: its
// value is the intersection of every grid's certified enclosure (so it stays an
// enclosure), its resolution the last m, and its note the method's done_note or
// "the width tol was not reached: " and why. Phases are timed on clock and shown
// on progress, with each grid's enclosure; progress.finish() ends it.
void run_levels(const level_method& method, double tol, int max_cells, progress_meter& progress,
                phase_clock& clock, transport_bounds& result);

// The network simplex's integer masses for enclosed masses: proportional to
// their midpoints, summing to kNetworkMassTotal.
std::vector<std::int64_t> level_supplies(const std::vector<interval>& masses);

// The lower ends of enclosed masses, as add_margin_repair takes them.
std::vector<double> lower_ends(const std::vector<interval>& masses);

}  // namespace otbounds

#endif
