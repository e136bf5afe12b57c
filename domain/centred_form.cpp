// The centred (mean-value) form: f(c) + sum over v of (X_v - c_v) * df/dv(X).
#include "domain/domain.h"
#include "domain/eval.h"
#include "expression/print.h"
#include "expression/tree.h"

// Encloses the expression's range over X whenever the expression is
// differentiable on the whole box; usually tighter than the natural enclosure on
// small boxes. Where the centre of X lies outside the expression's domain, or the
// centred value is empty for another reason (a derivative empty over X), the
// result is the natural enclosure over X instead, so a box on which the
// expression takes values never gets the empty interval. Neither X nor the
// expression is changed. Every variable the tree reads contributes (a variable
// that occurs only in an exponent does not), whatever the member variables holds;
// a name X lacks gives a zero correction. Each partial derivative is built afresh
// with the process-wide derivation vector, so this must not run alongside another
// derivation or parse.
interval expression::forme_centre(domain X) {
  const int root = root_of(tree);
  domain c = X.center();
  interval r = eval_subtree(tree, root, c);
  // Why the names come from the tree: the mean-value form needs a correction for
  // every variable the expression reads, and the member variables is not kept in
  // step with the tree (a derivative's is empty, a tree assigned by hand keeps the
  // old set); a variable left out would make the result f(c) alone in it.
  for (const std::string& v : tree_variables(tree, root)) {
    const expression d = derive(v);
    const interval g = eval_subtree(d.tree, root_of(d.tree), X);
    const interval delta = X.intervals[v] - c.intervals[v];
    r = r + delta * g;
  }
  // Why the natural enclosure may stand in: it holds every value the expression
  // takes on X (natural evaluation restricts each function to its domain), so
  // it is a valid answer wherever the mean-value form has nothing to say. An
  // empty centred value says nothing about X: f(c) is empty when c is outside
  // the domain, even though points of X inside it have values.
  if (r.isEmpty()) return eval_subtree(tree, root, X);
  return r;
}
