// The cost's first and second partial derivatives, compiled once per thread: what
// the second-order method needs to bound the cost about a point.
#ifndef OTBOUNDS_PLANE_COST_TAYLOR_H
#define OTBOUNDS_PLANE_COST_TAYLOR_H

#include <array>
#include <vector>

#include "domain/detail/compiled.h"
#include "expression/expression.h"
#include "interval/interval.h"

namespace otbounds {

// The ten second derivatives of a function of z = (x1, x2, y1, y2), d2/dz_a dz_b
// for a <= b, in the order (0,0), (0,1), (0,2), (0,3), (1,1), (1,2), ...
using hessian4 = std::array<interval, 10>;
using gradient4 = std::array<interval, 4>;
using box4 = std::array<interval, 4>;

// The index of d2/dz_a dz_b in a hessian4.
constexpr int hessian_index(int a, int b) {
  return a <= b ? a * 4 - a * (a - 1) / 2 + (b - a) : hessian_index(b, a);
}

class cost_taylor {
 public:
  // Builds the derivatives when their sizes allow (available() tells).
  cost_taylor(const expression& cost, int threads);

  bool available() const { return available_; }
  // Enclosures over box from the thread's copies.
  interval value(int thread, const box4& box) const;
  gradient4 gradient(int thread, const box4& box) const;
  hessian4 hessian(int thread, const box4& box) const;

 private:
  struct compiled_set {
    domain_detail::compiled_expression value;
    std::array<domain_detail::compiled_expression, 4> first;
    std::array<domain_detail::compiled_expression, 10> second;
  };
  std::vector<compiled_set> copies_;
  bool available_ = false;
};

}  // namespace otbounds

#endif
