// Validated integrals of a density on the unit square: enclosures of its moments
// over a rectangle, by a Taylor expansion about the rectangle's centre with a
// remainder enclosed over the whole rectangle, so that for smooth densities the
// width falls like the fourth power of the side times the area.
#ifndef OTBOUNDS_PLANE_PLANE_DENSITY_H
#define OTBOUNDS_PLANE_PLANE_DENSITY_H

#include <array>
#include <string>
#include <vector>

#include "domain/detail/compiled.h"
#include "expression/expression.h"
#include "interval/interval.h"

namespace otbounds {

// The highest power of each centred coordinate in a moment.
constexpr int kMomentPower = 3;
// moment[p][q] encloses the integral of f(x) (x1 - c1)^p (x2 - c2)^q over the
// rectangle, c its centre.
using plane_moments = std::array<std::array<interval, kMomentPower + 1>, kMomentPower + 1>;

class plane_density {
 public:
  // The density f divided by a number in mass (by 1 unless given), a function of
  // the two variables vars. Every enclosure below holds for f / m for every m in
  // mass at once. The partial derivatives up to the fourth are built once, each
  // only when its size is known beforehand to stay reasonable.
  plane_density(const expression& f, const std::array<std::string, 2>& vars,
                interval mass = interval(1.0));

  // Encloses f over [a1, b1] x [a2, b2] by natural interval evaluation.
  interval range(double a1, double b1, double a2, double b2) const;

  // Encloses the moments of f over [a1, b1] x [a2, b2] for p + q <= degree
  // (p, q <= kMomentPower; the others are left [0, 0]). The rectangle's
  // centre must be exact: a1 + b1 and a2 + b2 halved without rounding, as for
  // cells of a grid of 2^k cells.
  plane_moments moments(double a1, double b1, double a2, double b2, int degree) const;

  // The order of the expansion: K when every partial derivative up to the K-th
  // was built (the moment's error then falls like side^(K+2)).
  int order() const { return order_; }

 private:
  interval at(int i, int j, const std::array<interval, 2>& where) const;

  // derivative_[i][j]: the i-th derivative in vars[0] and the j-th in vars[1],
  // compiled over vars; only i + j <= order_ are set.
  std::array<std::array<domain_detail::compiled_expression, 5>, 5> derivative_;
  int order_ = 0;
  interval inverse_mass_;
  bool scaling_ = false;
};

}  // namespace otbounds

#endif
