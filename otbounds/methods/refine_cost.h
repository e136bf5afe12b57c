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

// The parts of g kept for a cost |g| (written sqrt(sqr(g))).
enum class operand_part { value, dxx, dyy };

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

  // True when the cost is |g| at its root, written sqrt(sqr(g)): then c >= m g for
  // every m in [-1, 1], which holds with equality on one side of the kink g = 0.
  bool absolute_at_root() const { return !operand_parts_.empty(); }
  // Encloses g or its second derivatives over x X y, as at() does for the cost;
  // only when absolute_at_root().
  interval operand_at(operand_part part, const interval& x, const interval& y) const;

 private:
  std::vector<domain_detail::compiled_expression> parts_;  // indexed by cost_part, over (x, y)
  bool difference_only_ = false;
  std::vector<domain_detail::compiled_expression> operand_parts_;  // by operand_part
};

}  // namespace otbounds

#endif
