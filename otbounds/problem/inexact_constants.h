// Decimal constants of a text that no double holds exactly (0.1, 1e-400). Every
// evaluation encloses such a constant between the two doubles around it, so a
// certificate holds for the number as written; the program says which constants
// were enclosed.
#ifndef OTBOUNDS_PROBLEM_INEXACT_CONSTANTS_H
#define OTBOUNDS_PROBLEM_INEXACT_CONSTANTS_H

#include <string>
#include <vector>

namespace otbounds {

// The numbers of text, as the scanner reads them (digits, an optional fraction, an
// optional exponent; digits inside a name are part of the name), whose decimal
// value is not a double, in the order they appear, each once.
std::vector<std::string> inexact_constants(const std::string& text);

// The clause of a note that names the inexact constants of the three texts of a
// problem ("; constants enclosed between the doubles around them: 0.1, ..."): the
// first three, each cut when long; empty when every constant is a double.
std::string inexact_constants_clause(const std::string& mu, const std::string& nu,
                                     const std::string& cost);

}  // namespace otbounds

#endif
