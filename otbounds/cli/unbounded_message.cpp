/*
 * Builds the message for a run whose enclosure has a non-finite end: the method, which end failed,
 * the stored reason or the method's default one, then each finite end rounded outward.
 */
#include "otbounds/cli/unbounded_message.h"

#include <cmath>

#include "otbounds/problem/decimal_text.h"

namespace otbounds {

std::string unbounded_message(const transport_bounds& bounds) {
  const bool lower = std::isfinite(bounds.value.inf());
  const bool upper = std::isfinite(bounds.value.sup());
  std::string m = "--method " + bounds.method + ": the ";
  // Both ends not finite names both; otherwise it names the one that is not finite.
  m += !lower && !upper ? "lower and upper ends" : !lower ? "lower end" : "upper end";
  m += " of the enclosure could not be bounded: ";
  if (!bounds.unbounded_why.empty()) {
    m += bounds.unbounded_why;
  } else if (bounds.method == "refine") {
    m += "an enclosure of the cost or of a derivative refine needs is unbounded on some boxes";
  } else {
    m += "the enclosure of the cost over some pieces of the quadrature is unbounded";
  }
  // Rounding the lower end down and the upper end up keeps each printed end a valid bound.
  if (lower) m += "; the lower end is " + decimal_down(bounds.value.inf(), 17);
  if (upper) m += "; the upper end is " + decimal_up(bounds.value.sup(), 17);
  return m;
}

}  // namespace otbounds
