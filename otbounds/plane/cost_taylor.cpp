/*
 * Compiles enclosures of the cost, its four first partials and its ten second partials over
 * plane_cost_variables, then copies that set once per thread so each thread evaluates only its own
 * copy. The second partials are taken from the first ones, for b >= a only. A derivative that
 * derivative_within cannot give clears available_ and stops the building. The queries turn an
 * empty enclosure into the whole line.
 */
#include "otbounds/plane/cost_taylor.h"

#include <optional>

#include "otbounds/plane/plane_problem.h"
#include "otbounds/proofs/derivative_size.h"

using namespace domain_detail;

namespace otbounds {

cost_taylor::cost_taylor(const expression& cost, int threads) {
  const std::vector<std::string>& names = plane_cost_variables();
  compiled_set set;
  set.value = compiled_expression(cost, names);
  available_ = true;
  std::array<std::optional<expression>, 4> first;
  for (int a = 0; a < 4; ++a) {
    first[a] = derivative_within(cost, names[static_cast<std::size_t>(a)]);
    if (!first[a]) {
      available_ = false;
      break;
    }
    set.first[a] = compiled_expression(*first[a], names);
  }
  // The break in the inner loop clears available_, and that ends this outer loop too.
  for (int a = 0; a < 4 && available_; ++a) {
    for (int b = a; b < 4; ++b) {
      const std::optional<expression> d =
          derivative_within(*first[a], names[static_cast<std::size_t>(b)]);
      if (!d) {
        available_ = false;
        break;
      }
      // The slot of (a, b) in the hessian4: for (1, 2), 1 * 4 - 0 + 1 = 5.
      set.second[hessian_index(a, b)] = compiled_expression(*d, names);
    }
  }
  copies_.assign(static_cast<std::size_t>(threads), set);
}

interval cost_taylor::value(int thread, const box4& box) const {
  const interval v = copies_[static_cast<std::size_t>(thread)].value(box);
  // An empty enclosure is replaced by the whole line, so the caller always gets an interval that
  // holds the value.
  return v.isEmpty() ? interval::entire() : v;
}

gradient4 cost_taylor::gradient(int thread, const box4& box) const {
  gradient4 g;
  for (int a = 0; a < 4; ++a) {
    const interval v = copies_[static_cast<std::size_t>(thread)].first[a](box);
    g[a] = v.isEmpty() ? interval::entire() : v;
  }
  return g;
}

hessian4 cost_taylor::hessian(int thread, const box4& box) const {
  hessian4 h;
  for (int i = 0; i < 10; ++i) {
    const interval v = copies_[static_cast<std::size_t>(thread)].second[i](box);
    h[i] = v.isEmpty() ? interval::entire() : v;
  }
  return h;
}

}  // namespace otbounds
