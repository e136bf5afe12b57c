// The price of making a discrete plan's margins exact. The network simplex moves
// masses that are integers over kNetworkMassTotal, near the true masses of the
// cells (or hats) but not equal to them. Removing from row i the amount
// (a_i - m_i)+, then from column j what still exceeds n_j, takes away at most
//   R = sum_i (a_i - inf M_i)+ + sum_j (b_j - inf N_j)+;
// row and column sums are then at most m_i and n_j with the same total missing on
// both sides, and adding the product of the two deficits, scaled to that total,
// gives margins exactly m_i and n_j. Each unit removed saves at least min c and
// each unit added costs at most max c, so the plan's cost grows by at most
// R (max c - min c).
#ifndef OTBOUNDS_METHODS_MARGIN_REPAIR_H
#define OTBOUNDS_METHODS_MARGIN_REPAIR_H

#include <cstdint>
#include <vector>

#include "interval/interval.h"

namespace otbounds {

// Adds R (cost_max - cost_min) to plan_cost when R > 0, R rounded up: ka and kb the
// plan's margins (integers over kNetworkMassTotal), low_a and low_b the lower ends
// of the true masses, one per margin (a NaN end adds nothing for its margin).
// Afterwards plan_cost bounds the cost of a plan with the true margins from above
// wherever it bounded the discrete plan's, for costs within [cost_min, cost_max].
void add_margin_repair(interval& plan_cost, const std::vector<std::int64_t>& ka,
                       const std::vector<double>& low_a, const std::vector<std::int64_t>& kb,
                       const std::vector<double>& low_b, double cost_min, double cost_max);

}  // namespace otbounds

#endif
