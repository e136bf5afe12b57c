// Which side of the scanner's double a written decimal number lies on.
#ifndef EXPRESSION_DETAIL_DECIMAL_ROUNDING_H
#define EXPRESSION_DETAIL_DECIMAL_ROUNDING_H

#include <string_view>

namespace expression_detail {

// The side of value on which the decimal number of text lies: 0 when value is
// that number exactly, +1 when the number is larger, -1 when it is smaller.
// text is a number of the language (digits, optionally a point and digits,
// optionally an exponent of an optional sign and digits) and value the double the
// scanner read from it: the nearest one, +inf past the largest double, 0 below
// the smallest. Exact for every length of text and every exponent.
int decimal_rounding(std::string_view text, double value);

}  // namespace expression_detail

#endif
