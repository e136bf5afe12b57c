// The continuous transport problem that otbounds encloses: two densities on [0, 1]
// (mu in x, nu in y) and a cost in x and y, read from text and checked before any
// work is done.
#ifndef OTBOUNDS_PROBLEM_TRANSPORT_PROBLEM_H
#define OTBOUNDS_PROBLEM_TRANSPORT_PROBLEM_H

#include <string>
#include <vector>

#include "expression/expression.h"
#include "interval/interval.h"

namespace otbounds {

struct problem_texts {
  std::string mu = "1";
  std::string nu = "(3/2)*(-(y^2)+1)";
  std::string cost = "(x-y)^2";
};

struct transport_problem {
  expression mu;
  expression nu;
  expression cost;
  // Enclosures of the total masses of the texts mu and nu. The densities used are
  // mu / mass and nu / mass: both masses are [1, 1] unless the problem was loaded
  // to be normalised.
  interval mu_mass{1.0};
  interval nu_mass{1.0};
  bool normalised = false;
  // The order of the quadrature of each density's masses (density_integral::order).
  int mu_order = 0;
  int nu_order = 0;
  // cost is the given cost times 2^-cost_exponent: a cost whose values reach
  // beyond kLargestCost is scaled down by a power of two, so that no method's
  // sums overflow; enclosures of the scaled problem times 2^cost_exponent are
  // enclosures of the given one.
  int cost_exponent = 0;
};

// The largest cost size that is used unscaled (2^900, about 8.5e270): far above
// any cost in use, and far enough below the largest double that sums of costs
// and their derivatives stay finite.
constexpr int kLargestCostExponent = 900;

// Parses the three texts and checks them, in the order mu, nu, cost: the text
// parses completely; it uses no variable but x (mu), y (nu), x and y (cost); every
// exponent is a whole constant; a density is defined and bounded on [0, 1], its
// enclosure does not go below 0, its total mass is enclosed to a width of at most
// kMassWidth, and that enclosure contains 1 (unless normalise: then the density is
// divided by it); the cost is proved defined and bounded on the unit square, and
// scaled down when its values exceed 2^kLargestCostExponent.
// Returns the message for the first fault, naming the option ("--mu: ..."), or the
// empty string when the problem passed every check, in which case out holds it.
// Long texts are quoted cut. The parser's own output is kept off standard output.
std::string load_problem(const problem_texts& texts, transport_problem& out,
                         bool normalise = false);

// The widest accepted enclosure of a density's total mass.
constexpr double kMassWidth = 1e-9;

// The message for a density's total mass that fails its check, naming the option
// ("--mu: ..."), or the empty string: mass must be at most kMassWidth wide and
// contain 1, or, with normalise (the density is divided by it), lie above 0.
std::string mass_fault(const std::string& option, const std::string& text, const interval& mass,
                       bool normalise);

// Records one check of a formula of tree's size may evaluate: a long text is
// refused in seconds rather than checked for minutes.
long check_budget(const std::vector<Node>& tree);

// Parses text into out, keeping what the parser prints off standard output; true
// when the parse was accepted, skipped no character but blanks, and every node of
// the tree is under its root.
bool parse_completely(const std::string& text, expression& out);

// parse_completely(text, out), and the message for a text it refuses (the quoted
// text, "is not a formula of the expression language"), or the empty string.
std::string formula_fault(const std::string& text, expression& out);

}  // namespace otbounds

#endif
