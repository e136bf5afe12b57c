/*
 * Measures how close a GLPK-style solution is to proving itself optimal. x is checked against the
 * column and row bounds, and reduced costs come from pi. Each multiplier's sign is checked against
 * the bounds it would press on.
 */
#include "tests/support/lp_certificate.h"

#include <algorithm>

using namespace lp_detail;

bool has_lower(bound_kind k) {
  return k == bound_kind::lower || k == bound_kind::double_bounded || k == bound_kind::fixed;
}
bool has_upper(bound_kind k) {
  return k == bound_kind::upper || k == bound_kind::double_bounded || k == bound_kind::fixed;
}

namespace {

double bound_violation(const lp_bounds& b, double value) {
  double v = 0.0;
  // Gives the distance outside the bounds, or 0 inside them: lower 1, upper 3 and value 4 give 1.
  if (has_lower(b.kind)) v = std::max(v, b.lower - value);
  if (has_upper(b.kind)) v = std::max(v, value - b.upper);
  return v;
}

// Contribution of a multiplier m (in the minimising sense) on a row or column
// with bounds b to the dual objective; a sign the bounds do not allow counts as a
// violation instead.
double dual_term(const lp_bounds& b, double m, double& violation) {
  // A positive multiplier needs a lower bound. m = 2 on lower bound 1 adds 2. On an upper-only
  // bound it adds nothing and records a violation of 2.
  if (m > 0.0) {
    if (has_lower(b.kind)) return m * b.lower;
    violation = std::max(violation, m);
  } else if (m < 0.0) {
    if (has_upper(b.kind)) return m * b.upper;
    violation = std::max(violation, -m);
  }
  return 0.0;
}

}  // namespace

certificate certify(const linear_programme& p, const std::vector<double>& x,
                    const std::vector<double>& pi) {
  certificate c;
  const double sense = p.maximise ? -1.0 : 1.0;  // turn a maximisation into a minimisation
  std::vector<double> activity(p.rows.size(), 0.0);
  std::vector<double> reduced(p.columns.size());
  for (std::size_t j = 0; j < p.columns.size(); ++j) {
    reduced[j] = sense * p.columns[j].objective;
    c.primal_objective += sense * p.columns[j].objective * x[j];
    c.primal_violation = std::max(c.primal_violation, bound_violation(p.columns[j].bounds, x[j]));
  }
  for (const lp_entry& e : p.entries) {
    activity[e.row] += e.value * x[e.column];
    // After this loop, reduced[j] is sense times c_j minus column j of A dotted with sense times
    // pi, the reduced cost in the minimising sense.
    reduced[e.column] -= e.value * sense * pi[e.row];
  }
  for (std::size_t r = 0; r < p.rows.size(); ++r) {
    c.primal_violation =
        std::max(c.primal_violation, bound_violation(p.rows[r].bounds, activity[r]));
    c.dual_objective += dual_term(p.rows[r].bounds, sense * pi[r], c.dual_violation);
  }
  for (std::size_t j = 0; j < p.columns.size(); ++j) {
    c.dual_objective += dual_term(p.columns[j].bounds, reduced[j], c.dual_violation);
  }
  // Both objectives return to p's own sense, so a maximisation reports them unnegated.
  c.primal_objective *= sense;
  c.dual_objective *= sense;
  return c;
}
