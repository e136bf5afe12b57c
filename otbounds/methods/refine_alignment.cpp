#include "otbounds/methods/refine_alignment.h"

#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

#include "otbounds/proofs/bounded.h"

namespace otbounds {

namespace {

constexpr int kDefaultCells = 64;
constexpr int kLargestDenominator = 64;
// Halvings of [-1, 1] in the search for kinks, and pieces kept at the finest level:
// enough to place a kink within 2^-30, and a cost with kinks everywhere keeps the
// default grid.
constexpr int kDepth = 32;
constexpr std::size_t kMostPieces = 64;
// Finest pieces looked at: a stretch where H'' has no bounded enclosure at all (a
// pole, a cusp spread by the enclosure) is not a kink to align with.
constexpr std::size_t kMostLeaves = 1024;

// Collects the pieces of [lo, hi] of width 2^-kDepth where H'' = c_xx(d, 0) has no
// bounded enclosure, neighbours joined into one; false once there are too many.
bool kinks_in(const refine_cost& cost, double lo, double hi, int depth,
              std::vector<std::pair<double, double>>& out, std::size_t& leaves) {
  if (bounded(cost.at(cost_part::dxx, interval(lo, hi), interval(0.0)))) return true;
  if (depth == kDepth) {
    if (++leaves > kMostLeaves) return false;
    if (!out.empty() && out.back().second == lo) {
      out.back().second = hi;
    } else {
      out.emplace_back(lo, hi);
    }
    return out.size() <= kMostPieces;
  }
  const double mid = lo + (hi - lo) / 2;
  return kinks_in(cost, lo, mid, depth + 1, out, leaves) &&
         kinks_in(cost, mid, hi, depth + 1, out, leaves);
}

// The least q <= kLargestDenominator with q d within 2^-20 of an integer, or 0.
int denominator_of(double d) {
  for (int q = 1; q <= kLargestDenominator; ++q) {
    if (std::fabs(q * d - std::nearbyint(q * d)) < std::ldexp(1.0, -20)) return q;
  }
  return 0;
}

}  // namespace

int first_cells(const refine_cost& cost) {
  if (!cost.of_difference_only()) return kDefaultCells;
  std::vector<std::pair<double, double>> kinks;
  std::size_t leaves = 0;
  if (!kinks_in(cost, -1.0, 1.0, 0, kinks, leaves)) return kDefaultCells;
  int common = 1;
  for (const auto& [lo, hi] : kinks) {
    const int q = denominator_of(lo + (hi - lo) / 2);
    if (q == 0) return kDefaultCells;
    common = std::lcm(common, q);
    if (common > kDefaultCells) return kDefaultCells;
  }
  return kDefaultCells / common * common;
}

}  // namespace otbounds
