// The centred (mean-value) form: f(c) + sum over v of (X_v - c_v) * df/dv(X).
#include "domain/domain.h"
#include "domain/eval.h"

// Encloses the expression's range over X whenever the expression is
// differentiable on the whole box; usually tighter than the natural enclosure on
// small boxes. Neither X nor the expression is changed. Only the names in
// variables contribute (a variable that occurs only in an exponent is not among
// them); a name X lacks gives a zero correction. Each partial derivative is built
// afresh with the process-wide derivation vector, so this must not run alongside
// another derivation or parse.
interval expression::forme_centre(domain X) {
  domain c = X.center();
  interval r = eval_subtree(tree, static_cast<int>(tree.size()) - 1, c);
  for (const std::string& v : variables) {
    const expression d = derive(v);
    const interval g = eval_subtree(d.tree, static_cast<int>(d.tree.size()) - 1, X);
    const interval delta = X.intervals[v] - c.intervals[v];
    r = r + delta * g;
  }
  return r;
}
