/*
 * Bounds the cost of moving the discrete plan's margins to the true ones: excess sums, over each
 * side, the mass by which a margin exceeds its true lower end, and add_margin_repair widens
 * plan_cost by that mass times the cost range.
 */
#include "otbounds/methods/margin_repair.h"

#include "lp/detail/network_simplex.h"

using namespace lp_detail;

namespace otbounds {

namespace {

// (a - low)+ summed over the margins, rounded up: the mass that may have to move.
interval excess(const std::vector<std::int64_t>& k, const std::vector<double>& low) {
  interval sum(0.0);
  for (std::size_t i = 0; i < k.size(); ++i) {
    const double a = static_cast<double>(k[i]) / static_cast<double>(kNetworkMassTotal);
    // The upper end of the enclosed difference rounds the excess up; the test over > 0.0 fails for
    // a NaN as for a non-positive excess, so such margins add nothing.
    const double over = (interval(a) - interval(low[i])).sup();
    if (over > 0.0) sum += interval(over);
  }
  return sum;
}

}  // namespace

void add_margin_repair(interval& plan_cost, const std::vector<std::int64_t>& ka,
                       const std::vector<double>& low_a, const std::vector<std::int64_t>& kb,
                       const std::vector<double>& low_b, double cost_min, double cost_max) {
  const interval moved = excess(ka, low_a) + excess(kb, low_b);
  // Enclosing cost_max - cost_min rounds the range up.
  if (moved.sup() > 0.0) plan_cost += moved * (interval(cost_max) - interval(cost_min));
}

}  // namespace otbounds
