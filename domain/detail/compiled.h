// Natural interval evaluation compiled once for the hot loops that evaluate one
// expression over many boxes (the transport discretisation, otbounds' densities,
// costs and quadrature): the records reachable from the root become a flat
// sequence of interval operations over numbered registers, variable names become
// numbered slots resolved once, and subtrees without variables are evaluated once,
// at compile time.
#ifndef DOMAIN_DETAIL_COMPILED_H
#define DOMAIN_DETAIL_COMPILED_H

#include <span>
#include <string>
#include <vector>

#include "domain/detail/eval_rules.h"
#include "domain/domain.h"
#include "expression/expression.h"
#include "expression/node.h"
#include "expression/node_kinds.h"
#include "interval/interval.h"

namespace domain_detail {

class compiled_expression {
 public:
  // Evaluates to the whole line, as an empty tree does.
  compiled_expression();
  // Compiles the subtree of tree rooted at root (an index outside the tree gives
  // the whole line). names fixes the meaning of the values that the span
  // evaluation takes: values[k] is the interval of names[k]. Neither argument is
  // kept or changed.
  compiled_expression(const std::vector<Node>& tree, int root,
                      const std::vector<std::string>& names = {});
  // The whole tree of e, from its root (the last record).
  explicit compiled_expression(const expression& e, const std::vector<std::string>& names = {});

  // The enclosure eval_subtree(tree, root, box) gives, bit for bit (same operations
  // on the same operands; a shared record is evaluated once, which changes nothing
  // since every operation is a function of its operands). A variable the box lacks
  // reads [0, 0]. The box is not changed.
  interval operator()(const domain& box) const;
  // The same over the box {names[k]: values[k]}: a variable that is not among the
  // names, or whose name has no value (k >= values.size()), reads [0, 0].
  interval operator()(std::span<const interval> values) const;

  // The distinct variable names the expression reads, in order of first record.
  const std::vector<std::string>& variables() const { return variables_; }

 private:
  // How a step computes: the frequent operators are called directly (no call
  // through a pointer), a power of a constant integer exponent skips reading the
  // exponent; every other operator goes through its rule.
  enum class form : unsigned char { rule, sum, difference, product, power };

  // registers[out] = rule(registers[left], registers[right]).
  struct step {
    operator_function rule;
    form how;
    int exponent;  // form::power: the exponent, read once from its constant register
    int out;
    int left;
    int right;
  };

  interval run() const;

  std::vector<step> steps_;
  std::vector<std::string> variables_;  // register k < variables_.size() holds variable k
  std::vector<int> binding_;            // variable k is names[binding_[k]], or -1: absent
  std::vector<int> in_name_order_;      // the variables' numbers, their names in box order
  // Variables, then constants (filled at compile time), then one per step. An
  // evaluation overwrites the variables and the steps' registers, so one object
  // must not be evaluated from two threads at once.
  mutable std::vector<interval> registers_;
  int result_ = 0;  // the register that holds the root's enclosure
};

}  // namespace domain_detail

#endif
