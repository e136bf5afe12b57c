// What the two linear programmes read from a discretised problem, checked before
// anything is built.
#ifndef MONGE_DETAIL_PROGRAMME_INPUT_H
#define MONGE_DETAIL_PROGRAMME_INPUT_H

#include <vector>

#include "monge/detail/dual.h"
#include "monge/monge.h"

namespace monge_detail {

// The two programmes; each reads its own bounds of the enclosures.
enum class programme_kind {
  dual,    // upper bounds of the masses and of the costs
  primal,  // both bounds of the masses, lower bounds of the costs
};

// True when the programme `which` with n >= 0 cells per marginal can be built
// from m: marginale_x and marginale_y hold at least n entries, cout_xy at least n
// rows of at least n entries, the n² rows (dual) or columns (primal) and the 2n²
// matrix entries stay within GLPK's limits (n at most 10 000), and
// every bound the programme reads from the first n entries is a number of
// magnitude at most 1e149, the range in which GLPK's arithmetic on these
// programmes cannot overflow (GLPK can neither solve nor write back an infinite
// or NaN bound, takes one of magnitude DBL_MAX for no bound, and stops the
// process when its sums overflow). Otherwise prints one line "ERREUR:
// <dual|primal>(<n>): ..." on standard error naming the first thing missing or
// the first entry with a bound out of that range, and
// returns false. Nothing in m is changed.
bool programme_input_ready(const monge& m, int n, programme_kind which);

// True when every objective coefficient a = shifted_x_masses(m, n, sums) of the
// dual is within the same range as the bounds (up to 3e149 from masses within
// range once programme_input_ready passed, but their sums may overflow).
// Otherwise prints one line "ERREUR: dual(<n>): ..." on standard error naming the
// first coefficient out of range and the two sums, and returns false.
bool dual_objective_ready(const std::vector<double>& a, const dual_sums& sums, int n);

}  // namespace monge_detail

#endif
