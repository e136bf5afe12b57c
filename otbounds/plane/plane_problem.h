// The continuous transport problem in two dimensions: two densities on the unit
// square (mu in x1 and x2, nu in y1 and y2) and a cost in x1, x2, y1, y2, read
// from text and checked before any work is done.
#ifndef OTBOUNDS_PLANE_PLANE_PROBLEM_H
#define OTBOUNDS_PLANE_PLANE_PROBLEM_H

#include <string>

#include "expression/expression.h"
#include "interval/interval.h"

namespace otbounds {

// The default problem: the uniform density to a product density, under the
// squared distance. Both are products and the cost is a sum over the axes, so the
// exact cost is twice that of the one-dimensional problem on each axis.
struct plane_texts {
  std::string mu = "1";
  std::string nu = "4*(1+y1)*(1+y2)/9";
  std::string cost = "(x1-y1)^2+(x2-y2)^2";
};

struct plane_problem {
  expression mu;
  expression nu;
  expression cost;
  // Enclosures of the total masses of the texts; the densities used are mu / mass
  // and nu / mass, both masses [1, 1] unless the problem was loaded to be
  // normalised.
  interval mu_mass{1.0};
  interval nu_mass{1.0};
  bool normalised = false;
  int mu_order = 0;  // the order of the moment expansion (plane_density::order)
  int nu_order = 0;
};

// Parses the three texts and checks them, in the order mu, nu, cost: each parses
// completely; it uses no variable but x1, x2 (mu), y1, y2 (nu), all four (cost);
// every exponent is a whole constant; a density is defined and bounded on the
// square, its enclosure does not go below 0, its total mass is enclosed to a width
// of at most kMassWidth and contains 1 (unless normalise: then the density is
// divided by it); the cost is proved defined and bounded on the 4-cube. Returns
// the message for the first fault, naming the option ("--mu: ..."), or the empty
// string, in which case out holds the problem.
std::string load_plane_problem(const plane_texts& texts, plane_problem& out,
                               bool normalise = false);

// The names of the variables, in the order every box of the 4-cube uses.
inline const std::vector<std::string>& plane_cost_variables() {
  static const std::vector<std::string> names{"x1", "x2", "y1", "y2"};
  return names;
}

}  // namespace otbounds

#endif
