// The centred (mean-value) form: f(c) + sum over v of (X_v - c_v) * df/dv(X).
#include <vector>

#include "domain/domain.h"
#include "domain/eval.h"
#include "expression/print.h"
#include "expression/tree.h"

namespace {

// Finds a power whose exponent reads a variable, in one walk: each record's flag
// (a variable under it) is made when the walk leaves it, from its operands' flags
// on top of the stack.
class ExponentVariableFinder : public TreeVisitor {
 public:
  explicit ExponentVariableFinder(const std::vector<Node>& tree) : tree_(tree) {}

  void absent(int /*i*/, Side /*side*/) { below_.push_back(0); }
  bool done() const { return found_; }
  void leave(int i) {
    const Node& node = tree_[static_cast<std::size_t>(i)];
    const int arity = arity_of(node.type);
    bool any = node.type == code(Kind::Variable);
    bool right = false;
    if (arity == 2) {
      right = below_.back() != 0;
      below_.pop_back();
      any = any || right;
    }
    if (arity >= 1) {
      any = any || below_.back() != 0;
      below_.pop_back();
    }
    if (node.type == code(Kind::Power) && right) found_ = true;
    below_.push_back(any ? 1 : 0);
  }

 private:
  const std::vector<Node>& tree_;
  std::vector<char> below_;
  bool found_ = false;
};

bool exponent_reads_a_variable(const std::vector<Node>& tree, int root) {
  ExponentVariableFinder finder(tree);
  TreeWalk().run(tree, root, finder);
  return finder.done();
}

}  // namespace

// Encloses the expression's range over X whenever the expression is
// differentiable on the whole box; usually tighter than the natural enclosure on
// small boxes. Where the centre of X lies outside the expression's domain, or the
// centred value is empty for another reason (a derivative empty over X), the
// result is the natural enclosure over X instead, so a box on which the
// expression takes values never gets the empty interval. It is the natural
// enclosure too where an exponent reads a variable. Neither X nor the
// expression is changed. Every variable the tree reads contributes, whatever the
// member variables holds; a name X lacks gives a zero correction. Each partial derivative is built
// afresh with the process-wide derivation vector, so this must not run alongside another derivation
// or parse.
interval expression::forme_centre(domain X) {
  const int root = root_of(tree);
  // Why the natural enclosure stands in here: the exponent of a^b is fixed by the
  // enclosure of b over the whole box, so a^b is no differentiable function of
  // the points of X, and f(c) may even use another exponent than X does (x^y
  // with y in [0.5, 2.5] is x^1 at the centre but x^2 over the box); the
  // mean-value form then encloses nothing, while the natural enclosure reads
  // every exponent over X as the language does.
  if (exponent_reads_a_variable(tree, root)) return eval_subtree(tree, root, X);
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
