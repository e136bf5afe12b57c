// Proof that piecewise-linear potentials are nearly feasible for the continuous
// dual: interval branch and bound over the unit square.
#ifndef OTBOUNDS_METHODS_REFINE_DUAL_H
#define OTBOUNDS_METHODS_REFINE_DUAL_H

#include <chrono>
#include <vector>

#include "otbounds/methods/node_grid.h"
#include "otbounds/methods/refine_cost.h"

namespace otbounds {

// phi holds the values at the nodes of xs, psi those at the nodes of ys, of
// potentials that are linear between nodes (the two grids may differ, in their
// nodes and in their number of cells; the sizes must match, else
// std::invalid_argument). Returns v with xs.cells() entries, v[i] >= 0, such that
// phi(x) + psi(y) <= c(x, y) + v[i] for every x in [xs[i], xs[i+1]] and every y
// in [0, 1] (+inf where no bound was found); the proof reads the nodes as the
// doubles they are. Blocks are refined until their bound is below target or
// cannot usefully shrink, or until the deadline (every bound found is valid at any
// depth, so a search cut short still proves its v, only larger). Runs on up to
// threads threads; the result does not depend on their number unless the deadline
// cuts the search short.
std::vector<double> dual_violation(
    const refine_cost& cost, const std::vector<double>& phi, const std::vector<double>& psi,
    const node_grid& xs, const node_grid& ys, double target, int threads,
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

}  // namespace otbounds

#endif
