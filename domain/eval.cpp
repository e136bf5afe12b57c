#include "domain/detail/eval.h"

#include <array>
#include <cstddef>
#include <memory>

#include "domain/detail/compiled_cache.h"
#include "domain/detail/eval_rules.h"
#include "expression/detail/tree.h"
#include "expression/expression.h"
#include "expression/node_kinds.h"

using namespace domain_detail;
using namespace expression_detail;

namespace {

// Arity and kind of every code, read once from the node-kind table so that the
// walk below looks a node up with one index instead of a call per node. Arity -1
// marks a code outside the language.
struct KindTable {
  std::array<signed char, 256> arity;
  std::array<Kind, 256> kind;
  std::array<operator_function, 256> rule;  // operators only
};

const KindTable& kinds() {
  static const KindTable table = [] {
    KindTable t{};
    for (int code = 0; code < 256; ++code) {
      const auto info = kind_info(static_cast<char>(code));
      t.arity[static_cast<std::size_t>(code)] = static_cast<signed char>(info ? info->arity : -1);
      t.kind[static_cast<std::size_t>(code)] = info ? info->kind : Kind::Constant;
      t.rule[static_cast<std::size_t>(code)] = info ? rule_function(info->kind) : nullptr;
    }
    return t;
  }();
  return table;
}

// Computes each record's enclosure when the walk leaves it, from its operands'
// enclosures on top of the value stack. An absent operand makes the whole
// result the whole line: nothing is known of the subtree that is missing.
class Evaluator : public TreeVisitor {
 public:
  Evaluator(const std::vector<Node>& tree, const domain& box, std::vector<interval>& values)
      : tree_(tree), box_(box), table_(kinds()), values_(values) {}

  void absent(int /*i*/, Side /*side*/) { missing_ = true; }
  bool done() const { return missing_; }

  void leave(int i) {
    const Node& node = tree_[static_cast<std::size_t>(i)];
    const auto code = static_cast<unsigned char>(node.type);
    const int arity = table_.arity[code];
    if (arity < 0) {
      values_.push_back(unknown_enclosure());
      return;
    }
    const Kind kind = table_.kind[code];
    if (arity == 0) {
      values_.push_back(apply_rule(kind, node, box_, interval(), interval()));
    } else if (arity == 1) {
      values_.back() = apply_rule(kind, node, box_, values_.back(), interval());
    } else {
      const interval right = values_.back();
      values_.pop_back();
      values_.back() = apply_rule(kind, node, box_, values_.back(), right);
    }
  }

 private:
  const std::vector<Node>& tree_;
  const domain& box_;
  const KindTable& table_;
  std::vector<interval>& values_;
  bool missing_ = false;
};

// Most trees reach eval_subtree as the parser writes them: the records 0..index
// are exactly the subtree of index in post-order (each operator's operands are
// the last values still unused before it). Such a tree is evaluated by one pass in
// index order over a small stack of values, without the walk's bookkeeping. The
// pass gives the walk's result bit for bit: each record gets the same rule on the
// enclosures of the same operands. It gives up (false) at the first record that
// does not fit that shape, or when the stack would exceed kShallow values; the
// general walk then starts again.
constexpr int kShallow = 32;

bool eval_post_order(const std::vector<Node>& tree, int index, const domain& box,
                     const KindTable& table, interval& result) {
  // Raw storage, each value constructed when pushed: constructing kShallow
  // intervals up front would cost more than the pass.
  alignas(interval) std::byte storage[kShallow * sizeof(interval)];
  auto* const values = reinterpret_cast<interval*>(storage);
  int owner[kShallow];
  const interval none = result;  // an operand the rule ignores
  int top = 0;
  for (int i = 0; i <= index; ++i) {
    const Node& node = tree[static_cast<std::size_t>(i)];
    const auto code = static_cast<unsigned char>(node.type);
    const Kind kind = table.kind[code];
    switch (table.arity[code]) {
      case 0:
        if (top == kShallow) return false;
        std::construct_at(values + top, apply_rule(kind, node, box, none, none));
        owner[top++] = i;
        break;
      case 1:
        if (top < 1 || owner[top - 1] != node.left) return false;
        values[top - 1] = table.rule[code](values[top - 1], none);
        owner[top - 1] = i;
        break;
      case 2:
        if (top < 2 || owner[top - 1] != node.right || owner[top - 2] != node.left) return false;
        --top;
        values[top - 1] = table.rule[code](values[top - 1], values[top]);
        owner[top - 1] = i;
        break;
      default:
        return false;  // a code outside the language: the walk decides
    }
  }
  if (top != 1) return false;
  result = values[0];
  return true;
}

}  // namespace

interval domain_detail::eval_subtree(const std::vector<Node>& tree, int index, const domain& box) {
  const KindTable& table = kinds();
  if (!is_index(tree, index)) return unknown_enclosure();
  interval result;
  if (eval_post_order(tree, index, box, table, result)) return result;

  // Reused from call to call, so that after the first few evaluations none
  // allocates: the transport discretisation evaluates hundreds of thousands of
  // small trees.
  thread_local TreeWalk walk;
  thread_local std::vector<interval> values;
  values.clear();
  Evaluator evaluator(tree, box, values);
  if (!walk.run(tree, index, evaluator) || evaluator.done()) return unknown_enclosure();
  return values.back();
}

interval Eval(const std::vector<Node>& tree, int index, const domain& box) {
  return eval_subtree(tree, index, box);
}

interval expression::Evalue(const domain& box) {
  // An empty tree has root index -1, outside the tree: the whole line.
  if (tree.empty()) return unknown_enclosure();
  return enclose_compiled(tree, box);
}
