#include "otbounds/methods/excess_method.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "domain/domain.h"
#include "expression/detail/tree.h"
#include "otbounds/methods/antitone_method.h"
#include "otbounds/problem/density_integral.h"
#include "otbounds/proofs/excess_proof.h"
#include "otbounds/proofs/general_number.h"

using namespace expression_detail;

namespace otbounds {

namespace {

// Pieces for each excess mass: the excesses have a kink where mu = nu, which the
// quadrature's branches follow, so this reaches the rounding floor.
constexpr int kMassPieces = 4096;

// sqrt(sqr(e)), built on e's own records so that its constants stay exact.
expression absolute(const expression& e) {
  expression out = e;
  for (const char kind : {code(Kind::Square), code(Kind::SquareRoot)}) {
    Node n;
    n.type = kind;
    n.left = root_of(out.tree);
    n.number = static_cast<int>(out.tree.size());
    out.tree.push_back(n);
  }
  out.ArbreToChaine();
  return out;
}

}  // namespace

expression excess_density(const expression& mu, const expression& nu, const std::string& var) {
  expression d = density_difference(mu, nu);
  expression half("0.5");
  expression excess = (d + absolute(d)) * half;
  return var == "x" ? excess : excess.substitute(var, "x");
}

transport_bounds excess_bounds(const transport_problem& problem, double tol,
                               progress_meter& progress) {
  // (nu - mu)+ at y is (mu - nu)+ with the roles of the densities swapped.
  const expression mu_excess = excess_density(problem.mu, problem.nu, "x");
  expression nu_in_x = problem.nu;
  nu_in_x = nu_in_x.substitute("x", "y");
  const expression nu_excess = excess_density(nu_in_x, problem.mu, "y");
  const density_integral fx(mu_excess, "x");
  const density_integral fy(nu_excess, "y");
  // Both masses equal 1 - int min(mu, nu); each enclosure holds it.
  const interval m =
      fx.mass(0.0, 1.0, 1e-15, kMassPieces).intersect(fy.mass(0.0, 1.0, 1e-15, kMassPieces));
  transport_bounds result;
  if (m.isEmpty()) {
    // The densities' masses differ: no coupling of the excesses exists, and under
    // auto the grid takes the problem.
    result.value = interval::entire();
    result.method = "excess";
    result.note = "the enclosures of the two excess masses do not meet";
    result.unbounded_why = result.note;
    progress.finish();
    return result;
  }
  if (!(m.inf() > 0.0)) {
    // Nothing or almost nothing moves: the cost lies between 0 and m times the
    // largest cost.
    domain square;
    square.intervals["x"] = interval(0.0, 1.0);
    square.intervals["y"] = interval(0.0, 1.0);
    expression cost = problem.cost;
    const interval top = interval(0.0, std::max(0.0, m.sup())) * cost.Evalue(square);
    result.value = interval(0.0, std::max(0.0, top.sup()));
    result.method = "excess";
    result.resolution = 1;
    result.eps = tol;
    result.note = "the excess mass is enclosed in [0, " + general_number(m.sup(), 9) +
                  "]: the cost lies between 0 and it times the largest cost";
    progress.finish();
    return result;
  }
  transport_problem excess = problem;
  excess.mu = mu_excess;
  excess.nu = nu_excess;
  excess.mu_mass = excess.nu_mass = m;
  excess.normalised = true;
  excess.mu_order = fx.order();
  excess.nu_order = fy.order();
  result = antitone_bounds(excess, tol / m.sup(), progress);
  result.value = m * result.value;
  result.eps *= m.sup();
  result.method = "excess";
  result.note = "antitone coupling of the excesses, of mass in [" + general_number(m.inf(), 9) +
                ", " + general_number(m.sup(), 9) + "]; " + result.note;
  return result;
}

}  // namespace otbounds
