// The cost c(x, y) of a transport problem with its partial derivatives up to the
// third, each enclosed over boxes by natural interval evaluation.
#ifndef OTBOUNDS_METHODS_REFINE_COST_H
#define OTBOUNDS_METHODS_REFINE_COST_H

#include <vector>

#include "domain/detail/compiled.h"
#include "expression/expression.h"
#include "interval/interval.h"

namespace otbounds {

enum class cost_part { value, dx, dy, dxx, dxy, dyy, dxxx, dxxy, dxyy, dyyy };

// For a cost with one absolute value |g|: the branches c+ and c- (the cost with
// |g| replaced by g and by -g) and their first and second derivatives.
enum class branch_part {
  plus,
  plus_xx,
  plus_yy,
  minus,
  minus_xx,
  minus_yy,
  plus_x,
  plus_y,
  minus_x,
  minus_y
};

class refine_cost {
 public:
  // Builds the derivatives once (through the process-wide derivation state, so
  // construct these objects from one thread at a time).
  explicit refine_cost(const expression& cost);

  // Encloses the part over the box x X y: contains its value at every point (the
  // natural enclosure, bit for bit). [-inf, +inf] when that derivative could not
  // be built. Safe to call from one thread per object (the evaluation registers
  // are reused).
  interval at(cost_part part, const interval& x, const interval& y) const;

  // True when every x and y of the cost appears only inside a difference x - y or
  // y - x of the two bare variables: then c(x, y) = H(x - y) with H(d) = c(d, 0),
  // and in particular c(t, t) = c(0, 0) for every t.
  bool of_difference_only() const { return difference_only_; }

  // +1 or -1 when the cost has exactly one absolute value |g| (written
  // sqrt(sqr(g))) and the cost is, at every point of the square, a nondecreasing
  // (+1) or nonincreasing (-1) function of that node's value: every node on the
  // path from the root to it is a sum, a difference, a negation, or a product or
  // quotient (|g| in the numerator) by a part proved of one sign on the square.
  // Then c = max(c+, c-) (+1) or min(c+, c-) (-1), with c+ and c- the branches
  // (branch_part). 0 otherwise.
  int kink_sign() const { return kink_sign_; }
  // Encloses a branch or its second derivatives over x X y, as at() does for the
  // cost; only when kink_sign() is not 0.
  interval branch_at(branch_part part, const interval& x, const interval& y) const;

 private:
  std::vector<domain_detail::compiled_expression> parts_;  // indexed by cost_part, over (x, y)
  bool difference_only_ = false;
  int kink_sign_ = 0;
  std::vector<domain_detail::compiled_expression> branch_parts_;  // by branch_part
};

}  // namespace otbounds

#endif
