// Numbers written in decimal, enclosed rather than rounded: "0.1" is the
// interval between the two doubles around 1/10, so a value given by a user is
// inside what the integration starts from.
#ifndef ODE_DECIMAL_H
#define ODE_DECIMAL_H

#include <optional>
#include <string>

#include "interval/interval.h"

// The tightest interval of doubles around the number a decimal text writes
// ([+-] digits [. digits] [e|E [+-] digits], or with the digits after the point
// only): a point when the number is a double. Nothing for any other text or a
// number beyond the doubles' range.
std::optional<interval> enclose_decimal(const std::string& text);

// A decimal (as above) or an interval written "[lo, hi]" (blanks allowed around
// the bounds) with lo <= hi: the interval from lo's enclosure's lower bound to
// hi's upper bound. Nothing for any other text or crossed bounds.
std::optional<interval> enclose_value(const std::string& text);

#endif
