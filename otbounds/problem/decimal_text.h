// Printing an enclosure so that the printed decimals still enclose: the lower
// bound rounded down, the upper bound rounded up.
#ifndef OTBOUNDS_PROBLEM_DECIMAL_TEXT_H
#define OTBOUNDS_PROBLEM_DECIMAL_TEXT_H

#include <string>

#include "interval/interval.h"

namespace otbounds {

// v in decimal with the given number of significant digits (1 to 17), rounded
// toward -inf (down) or +inf (up): the printed number is <= v, or >= v. Infinite
// values print as "-inf"/"inf".
std::string decimal_down(double v, int digits);
std::string decimal_up(double v, int digits);

// Significant digits that show the width of [lo, hi] with two digits to spare,
// from 6 to 17.
int digits_for(double lo, double hi);

// "[lo, hi]": the lower end of v printed down, the upper end up, with the given
// number of significant digits each; the printed interval contains v.
std::string decimal_bracket(const interval& v, int digits);

}  // namespace otbounds

#endif
