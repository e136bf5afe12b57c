// A number as messages and notes print it when the reader need not enter it
// again exactly: the places where a proof failed, a width reached.
// Bounds that must keep enclosing are printed by problem/decimal_text instead.
#ifndef OTBOUNDS_PROOFS_GENERAL_NUMBER_H
#define OTBOUNDS_PROOFS_GENERAL_NUMBER_H

#include <string>

namespace otbounds {

// v in the general format ("%g") with the given number of significant digits
// (1 to 17), rounded to nearest; "inf", "-inf" and "nan" as printf writes them.
std::string general_number(double v, int digits);

}  // namespace otbounds

#endif
