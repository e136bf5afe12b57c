// Proof that piecewise-linear potentials are nearly feasible for the continuous
// dual: interval branch and bound over the unit square.
#ifndef OTBOUNDS_METHODS_REFINE_DUAL_H
#define OTBOUNDS_METHODS_REFINE_DUAL_H

#include <chrono>
#include <vector>

#include "otbounds/methods/refine_cost.h"
#include "otbounds/methods/node_grid.h"

namespace otbounds {

// phi and psi hold the values at the nodes k / n (n = phi.size() - 1 = psi.size() - 1,
// a power of two) of potentials that are linear between nodes. Returns v with n
// entries, v[i] >= 0, such that phi(x) + psi(y) <= c(x, y) + v[i] for every x in
// [i/n, (i+1)/n] and every y in [0, 1] (+inf where no bound was found). Blocks are
// refined until their bound is below target or cannot usefully shrink, or until the
// deadline (every bound found is valid at any depth, so a search cut short still
// proves its v, only larger). Runs on up to threads threads; the result does not
// depend on their number unless the deadline cuts the search short.
std::vector<double> dual_violation(
    const refine_cost& cost, const std::vector<double>& phi, const std::vector<double>& psi,
    double target, int threads,
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());
inline std::vector<double> dual_violation(
    const refine_cost& cost, const std::vector<double>& phi, const std::vector<double>& psi, const node_grid&, const node_grid&,
    double target, int threads,
    std::chrono::steady_clock::time_point deadline) { return dual_violation(cost, phi, psi, target, threads, deadline); }

}  // namespace otbounds

#endif
