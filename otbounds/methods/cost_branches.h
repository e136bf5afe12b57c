// A cost's derivatives up to the second, compiled over x and y: of the whole cost,
// and, for a cost with absolute values sqrt(sqr(u)), of the smooth branch that the
// operands' signs select on a box, built once per sign pattern.
#ifndef OTBOUNDS_METHODS_COST_BRANCHES_H
#define OTBOUNDS_METHODS_COST_BRANCHES_H

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "domain/detail/compiled.h"
#include "domain/domain.h"
#include "expression/expression.h"
#include "interval/interval.h"

namespace otbounds {

// A formula and its derivatives up to the second, compiled over x and y.
struct derivative_set {
  expression value;
  domain_detail::compiled_expression v, x, y, xx, xy, yy;
  std::size_t records = 0;  // of the formula and the derivatives that were built
  bool complete = false;    // every derivative could be built
};

// Each derivative is built only when its size is known to stay reasonable
// (derivative_size.h); a missing one leaves the set incomplete.
derivative_set derivatives_of(const expression& e);

// The natural enclosure of e over the box {x: x, y: y}, bit for bit.
inline interval at(const domain_detail::compiled_expression& e, const interval& x,
                   const interval& y) {
  const std::array<interval, 2> box{x, y};
  return e(box);
}

class cost_branches {
 public:
  explicit cost_branches(const expression& cost);

  // The whole cost's derivatives.
  const derivative_set& whole() const { return whole_; }
  // Whether the cost has an absolute value sqrt(sqr(u)).
  bool has_kinks() const { return !kinks_.empty(); }

  // The cost's derivatives on the box: the whole cost's when it has no absolute
  // value, else those of the branch that the operands' signs on the box select
  // (sqrt(sqr(u)) = u or -u there); nullptr when some sign is not decided.
  const derivative_set* on(const interval& x, const interval& y);

  // e is C^infinity near the box, so its derivatives' formulas are its derivatives
  // there (not so across a kink such as sqrt(sqr(x-y)) at x = y).
  bool smooth(const expression& e, const interval& x, const interval& y);

 private:
  expression cost_;
  derivative_set whole_;
  std::vector<int> kinks_;  // the cost's absolute values sqrt(sqr(u))
  std::map<std::vector<int>, derivative_set> branches_;
  domain box_;
};

}  // namespace otbounds

#endif
