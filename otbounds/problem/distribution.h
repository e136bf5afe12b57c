// The distribution function F(x) = integral of f over [0, x] of a density f on
// [0, 1] and its quantile function Q(t) = inf { x in [0, 1] : F(x) >= t }, both
// enclosed: every interval returned contains the exact value.
#ifndef OTBOUNDS_PROBLEM_DISTRIBUTION_H
#define OTBOUNDS_PROBLEM_DISTRIBUTION_H

#include <vector>

#include "interval/interval.h"
#include "otbounds/problem/density_integral.h"

namespace otbounds {

class distribution {
 public:
  // Encloses F at the 2^levels + 1 points k / 2^levels once; f must not be
  // negative on [0, 1]. Keeps a reference to f, which must outlive this object.
  explicit distribution(const density_integral& f, int levels = 10);

  // Encloses F(x) for x in [0, 1].
  interval cdf(double x) const;
  // Encloses Q(t) for t in [0, 1]. Q(0) = 0; for t > 0 the result [lo, hi] has
  // F(lo) < t (or lo = 0) and F(hi) >= t (or hi = 1), proved by the enclosures of F.
  interval quantile(double t) const;
  // Encloses the total mass F(1).
  interval total() const { return cumulative_.back(); }

 private:
  const density_integral& f_;
  double cells_;                      // 2^levels, the number of grid cells
  std::vector<interval> cumulative_;  // F(k / cells_), k = 0 .. cells_
};

}  // namespace otbounds

#endif
