// Validated integrals of a one-variable density: enclosures of the mass of every
// interval [a, b] of [0, 1], by Taylor expansion with a remainder enclosed over the
// whole interval, so that the width falls like (b - a)^5 for smooth densities.
#ifndef OTBOUNDS_DENSITY_INTEGRAL_H
#define OTBOUNDS_DENSITY_INTEGRAL_H

#include <string>
#include <vector>

#include "domain/compiled.h"
#include "domain/domain.h"
#include "expression/expression.h"
#include "interval/interval.h"

class density_integral {
 public:
  // The density f, a function of the one variable var. Its derivatives up to the
  // fourth are built once, as long as each stays a reasonable size.
  density_integral(const expression& f, const std::string& var);

  // Encloses f over [a, b] by natural interval evaluation.
  interval range(double a, double b) const;
  // Encloses f' over [a, b] ([-inf, +inf] when no derivative could be built).
  interval slope(double a, double b) const;
  // Encloses the integral of f over [a, b], for a <= b (exact double end points).
  // While the enclosure is wider than width_per_unit * (b - a), the piece with the
  // widest enclosure is bisected, up to max_pieces pieces.
  interval mass(double a, double b, double width_per_unit = 1e-14, int max_pieces = 64) const;

 private:
  // Encloses the integral over [a, b] without subdivision, with the highest usable
  // order of expansion.
  interval mass_once(double a, double b) const;
  interval at(int order, const interval& where) const;

  std::string var_;
  std::vector<expression> derivatives_;        // f, f', f'', ... as far as they were built
  std::vector<compiled_expression> compiled_;  // the same, compiled over var
};

#endif
