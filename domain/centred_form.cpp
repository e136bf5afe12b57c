// The centred (mean-value) form: f(c) + sum over v of (X_v - c_v) * df/dv(X).
#include <cmath>
#include <vector>

#include "domain/detail/box_component.h"
#include "domain/detail/eval.h"
#include "domain/detail/eval_rules.h"
#include "domain/domain.h"
#include "expression/detail/print.h"
#include "expression/detail/tree.h"

using namespace domain_detail;
using namespace expression_detail;

namespace {

// Finds, in one walk, a power whose exponent is not a constant integer: one that
// reads a variable, or whose enclosure is not a single integer. Each record's
// facts (a variable under it; else its enclosure) are made when the walk leaves
// it, from its operands' facts on top of the stack.
class ExponentChecker : public TreeVisitor {
 public:
  explicit ExponentChecker(const std::vector<Node>& tree) : tree_(tree) {}

  void absent(int /*i*/, Side /*side*/) { below_.push_back({false, unknown_enclosure()}); }
  bool done() const { return found_; }
  void leave(int i) {
    const Node& node = tree_[static_cast<std::size_t>(i)];
    const auto info = kind_info(node.type);
    const int arity = info ? info->arity : 0;
    facts right{false, interval()};
    facts left{false, interval()};
    if (arity == 2) {
      right = below_.back();
      below_.pop_back();
    }
    if (arity >= 1) {
      left = below_.back();
      below_.pop_back();
    }
    facts made{left.variable || right.variable, unknown_enclosure()};
    if (!info) {
      // A code outside the language: nothing is known of its value.
    } else if (info->kind == Kind::Variable) {
      made.variable = true;
    } else if (!made.variable) {
      // Boxes play no part without variables.
      made.value = apply_rule(info->kind, node, domain(), left.value, right.value);
    }
    if (info && info->kind == Kind::Power) {
      const double n = right.value.inf();
      if (right.variable || !right.value.isPoint() || !(n == std::trunc(n))) found_ = true;
    }
    below_.push_back(made);
  }

 private:
  struct facts {
    bool variable;   // a variable lies under the record
    interval value;  // the record's enclosure, when no variable lies under it
  };
  const std::vector<Node>& tree_;
  std::vector<facts> below_;
  bool found_ = false;
};

// True when every power reached from root has a constant integer exponent.
bool integer_exponents(const std::vector<Node>& tree, int root) {
  ExponentChecker checker(tree);
  TreeWalk().run(tree, root, checker);
  return !checker.done();
}

}  // namespace

// Encloses the expression's range over X whenever the expression is
// differentiable on the whole box; usually tighter than the natural enclosure on
// small boxes. Where the centre of X lies outside the expression's domain, or the
// centred value is empty for another reason (a derivative empty over X), the
// result is the natural enclosure over X instead, so a box on which the
// expression takes values never gets the empty interval. It is the natural
// enclosure too where an exponent is not a constant integer. Neither X nor the
// expression is changed. Every variable the tree reads contributes, whatever the
// member variables holds; a name X lacks gives a zero correction. Each partial derivative is built
// afresh with the process-wide derivation vector, so this must not run alongside another derivation
// or parse.
interval expression::forme_centre(const domain& X) {
  const int root = root_of(tree);
  // Why the natural enclosure stands in here: a^b is a^n with n the upper bound
  // of b's enclosure truncated, while the derivative's power rule is that of the
  // real power u^b. The two agree only for a constant integer b. An exponent
  // that reads a variable is fixed by its enclosure over the whole box, so a^b is
  // no differentiable function of the points of X and the centre may even see
  // another n (x^y with y in [0.5, 2.5] is x^1 at the centre, x^2 over the box);
  // a real constant b makes the slope wrong (x^0.5 is 1, its derivative 0.5, so
  // x^0.5-0.5*x got slope 0 and the point 0.5 over [0, 2]). The natural
  // enclosure reads every exponent over X as the language does.
  if (!integer_exponents(tree, root)) return eval_subtree(tree, root, X);
  domain c = X.center();
  interval r = eval_subtree(tree, root, c);
  // Why the names come from the tree: the mean-value form needs a correction for
  // every variable the expression reads, and the member variables is not kept in
  // step with the tree (a derivative's is empty, a tree assigned by hand keeps the
  // old set); a variable left out would make the result f(c) alone in it.
  for (const std::string& v : tree_variables(tree, root)) {
    const expression d = derive(v);
    const interval g = eval_subtree(d.tree, root_of(d.tree), X);
    const interval delta = component_or_zero(X, v) - component_or_zero(c, v);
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
