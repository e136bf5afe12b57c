// The cost of a two-dimensional problem enclosed over boxes of the 4-cube, one
// compiled copy per thread (a compiled expression keeps its registers inside).
#ifndef OTBOUNDS_PLANE_PLANE_COST_H
#define OTBOUNDS_PLANE_PLANE_COST_H

#include <array>
#include <vector>

#include "domain/detail/compiled.h"
#include "expression/expression.h"
#include "interval/interval.h"

namespace otbounds {

class plane_cost {
 public:
  plane_cost(const expression& cost, int threads);

  // Encloses the cost over x in x1 x x2, y in y1 x y2, from the thread's copy; the
  // whole line when the evaluation has nothing to say (an empty result).
  interval over(int thread, const std::array<interval, 2>& x,
                const std::array<interval, 2>& y) const;

  // Encloses the cost's range over the whole 4-cube, by a cover of 4^4 boxes.
  interval range() const { return range_; }

 private:
  std::vector<domain_detail::compiled_expression> copies_;
  interval range_;
};

}  // namespace otbounds

#endif
