// Printing an enclosure so that the printed decimals still enclose: the lower
// bound rounded down, the upper bound rounded up.
#ifndef OTBOUNDS_REPORT_H
#define OTBOUNDS_REPORT_H

#include <string>

#include "otbounds/transport_bounds.h"

// v in decimal with the given number of significant digits (1 to 17), rounded
// toward -inf (down) or +inf (up): the printed number is <= v, or >= v. Infinite
// values print as "-inf"/"inf".
std::string decimal_down(double v, int digits);
std::string decimal_up(double v, int digits);

// Significant digits that show the width of [lo, hi] with two digits to spare,
// from 6 to 17.
int digits_for(double lo, double hi);

// The human-readable report: the texts, the enclosure, its width, the method,
// the note and the time of each phase.
std::string text_report(const transport_bounds& bounds, const std::string& mu,
                        const std::string& nu, const std::string& cost);

// One JSON object with the keys lower, upper (17 digits, directed), width, method,
// n, seconds, note and phases.
std::string json_report(const transport_bounds& bounds);

#endif
