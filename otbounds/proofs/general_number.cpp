/*
 * Formats a double with printf's %g at a chosen count of significant digits.
 */
#include "otbounds/proofs/general_number.h"

#include <cstdio>

namespace otbounds {

std::string general_number(double v, int digits) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*g", digits, v);
  return text;
}

}  // namespace otbounds
