// Which side of a double a written decimal number lies on: the one rule by which
// the scanner marks its constants and enclose_decimal encloses a text.
#ifndef INTERVAL_DETAIL_DECIMAL_ROUNDING_H
#define INTERVAL_DETAIL_DECIMAL_ROUNDING_H

#include <string_view>

namespace interval_detail {

// The side of value on which the decimal number of text lies: 0 when value is
// that number exactly, +1 when the number is larger, -1 when it is smaller.
// text is a number of the language (digits, optionally a point and digits,
// optionally an exponent of an optional sign and digits) and value the double the
// scanner read from it: the nearest one, +inf past the largest double, 0 below
// the smallest. Exact for every length of text and every exponent.
int decimal_rounding(std::string_view text, double value);

// The double strtod gives for a number of the language (as above): the nearest
// one, +inf past the largest double, 0 or a subnormal below the normal range.
// std::from_chars gives the same double several times faster inside the range;
// outside it, it reports the fault and leaves the value alone, and strtod answers.
double nearest_double(std::string_view text);

}  // namespace interval_detail

#endif
