// Validated integrals of a one-variable density: enclosures of the mass of every
// interval [a, b] of [0, 1], by Taylor expansion with a remainder enclosed over the
// whole interval, so that the width falls like (b - a)^5 for smooth densities.
#ifndef OTBOUNDS_PROBLEM_DENSITY_INTEGRAL_H
#define OTBOUNDS_PROBLEM_DENSITY_INTEGRAL_H

#include <string>
#include <vector>

#include "domain/detail/compiled.h"
#include "domain/domain.h"
#include "expression/expression.h"
#include "interval/interval.h"

namespace otbounds {

class density_integral {
 public:
  // The density f divided by a number in mass (by 1 unless given), a function of
  // the one variable var. Every enclosure below holds for f / m for every m in
  // mass at once. The derivatives of f up to the fourth are built once, each only
  // when its size is known beforehand to stay reasonable (derivative_size.h).
  density_integral(const expression& f, const std::string& var, interval mass = interval(1.0));

  // Encloses f over [a, b] by natural interval evaluation.
  interval range(double a, double b) const;
  // Encloses f' over [a, b] ([-inf, +inf] when no derivative could be built). Where
  // every absolute value sqrt(sqr(u)) in f has an operand of one sign on [a, b],
  // the derivatives are those of the smooth branch f equals there, free of the
  // kink's 0/0 forms.
  interval slope(double a, double b) const;
  // Encloses the integral of f over [a, b], for a <= b (exact double end points).
  // While the enclosure is wider than width_per_unit * (b - a), the piece with the
  // widest enclosure is bisected, up to max_pieces pieces.
  interval mass(double a, double b, double width_per_unit = 1e-14, int max_pieces = 64) const;

  // The order of the quadrature on a piece where every derivative is bounded: 4
  // when the fourth derivative was built, 2 with the second, 0 for the plain
  // enclosure of f times the length.
  int order() const;
  // Records of f and of the derivatives that were built: the work of one piece (of
  // the largest smooth branch and its derivatives, when f has absolute values).
  std::size_t records() const;

 private:
  // Encloses the integral of f itself (not divided by the mass) over [a, b]
  // without subdivision, with the highest usable order of expansion.
  interval mass_once(double a, double b) const;
  // f and its derivatives as they serve on [a, b]: the branch's where the signs of
  // every operand are proved there, else f's own.
  const std::vector<domain_detail::compiled_expression>& derivatives_on(double a, double b) const;
  interval at(int order, const interval& where) const;
  interval scaled(const interval& v) const;

  std::string var_;
  std::vector<expression> derivatives_;  // f, f', f'', ... as far as they were built
  std::vector<domain_detail::compiled_expression> compiled_;  // the same, compiled over var
  std::vector<int> kinks_;                                    // f's absolute values sqrt(sqr(u))
  std::vector<domain_detail::compiled_expression> operands_;  // their operands u, compiled over var
  // The smooth branch of f for every pattern of the operands' signs (bit k set:
  // the k-th operand is not negative), compiled.
  struct branch_chain {
    std::vector<domain_detail::compiled_expression> compiled;  // the branch and its derivatives
    std::size_t records = 0;
  };
  std::vector<branch_chain> branches_;
  interval inverse_mass_;  // 1 / mass, outward rounded
  bool scaling_ = false;   // false: mass is exactly 1 and nothing is scaled
};

}  // namespace otbounds

#endif
