#include "domain/detail/compiled.h"

#include <algorithm>
#include <cstddef>

#include "domain/detail/box_component.h"
#include "domain/detail/eval_rules.h"
#include "expression/detail/tree.h"

using namespace domain_detail;
using namespace expression_detail;

compiled_expression::compiled_expression() : registers_{unknown_enclosure()} {}

compiled_expression::compiled_expression(const expression& e, const std::vector<std::string>& names)
    : compiled_expression(e.tree, root_of(e.tree), names) {}

compiled_expression::compiled_expression(const std::vector<Node>& tree, int root,
                                         const std::vector<std::string>& names) {
  if (root < 0 || root >= static_cast<int>(tree.size())) {
    registers_ = {unknown_enclosure()};
    return;
  }
  const auto record = [&](int i) -> const Node& { return tree[static_cast<std::size_t>(i)]; };

  // The records the walk from the root reaches, each marked once, so a record
  // shared by several parents costs one step.
  std::vector<char> reached(static_cast<std::size_t>(root) + 1, 0);
  std::vector<int> pending{root};
  reached[static_cast<std::size_t>(root)] = 1;
  while (!pending.empty()) {
    const int i = pending.back();
    pending.pop_back();
    const auto info = kind_info(record(i).type);
    if (!info) continue;  // an unknown kind is a leaf of the walk
    const int links[] = {record(i).left, record(i).right};
    for (int k = 0; k < info->arity; ++k) {
      const int child = operand(tree, i, links[k]);
      if (child >= 0 && !reached[static_cast<std::size_t>(child)]) {
        reached[static_cast<std::size_t>(child)] = 1;
        pending.push_back(child);
      }
    }
  }

  // Variables take the first registers, in order of their first record.
  for (int i = 0; i <= root; ++i) {
    if (!reached[static_cast<std::size_t>(i)] || kind_of(record(i).type) != Kind::Variable)
      continue;
    if (std::find(variables_.begin(), variables_.end(), record(i).symbol) == variables_.end()) {
      variables_.push_back(record(i).symbol);
    }
  }
  in_name_order_.resize(variables_.size());
  for (std::size_t k = 0; k < variables_.size(); ++k) in_name_order_[k] = static_cast<int>(k);
  std::sort(in_name_order_.begin(), in_name_order_.end(), [&](int a, int b) {
    return compare_names(variables_[static_cast<std::size_t>(a)],
                         variables_[static_cast<std::size_t>(b)]) < 0;
  });
  for (const std::string& name : variables_) {
    const auto it = std::find(names.begin(), names.end(), name);
    binding_.push_back(it == names.end() ? -1 : static_cast<int>(it - names.begin()));
  }
  registers_.assign(variables_.size(), missing_component());
  std::vector<char> constant(variables_.size(), 0);
  const auto add_register = [&](const interval& value, bool is_constant) {
    registers_.push_back(value);
    constant.push_back(is_constant ? 1 : 0);
    return static_cast<int>(registers_.size()) - 1;
  };
  int unknown = -1;  // the register of the whole line, made when first needed
  const auto unknown_register = [&]() {
    if (unknown < 0) unknown = add_register(unknown_enclosure(), true);
    return unknown;
  };

  // Children come before parents, so one pass in index order sees every operand's
  // register before the operator that reads it.
  std::vector<int> register_of(static_cast<std::size_t>(root) + 1, -1);
  bool missing = false;  // some reached operator lacks an operand
  for (int i = 0; i <= root; ++i) {
    if (!reached[static_cast<std::size_t>(i)]) continue;
    const Node& node = record(i);
    int& out = register_of[static_cast<std::size_t>(i)];
    const auto info = kind_info(node.type);
    if (!info) {
      out = unknown_register();
      continue;
    }
    if (info->arity == 0) {
      if (info->kind == Kind::Variable) {
        out = static_cast<int>(std::find(variables_.begin(), variables_.end(), node.symbol) -
                               variables_.begin());
      } else {
        // A constant or a partial-derivative symbol: the rule reads no box.
        out = add_register(apply_rule(info->kind, node, domain(), interval(), interval()), true);
      }
      continue;
    }
    const auto register_of_operand = [&](int link) {
      const int child = operand(tree, i, link);
      if (child >= 0) return register_of[static_cast<std::size_t>(child)];
      missing = true;
      return unknown_register();
    };
    const int left = register_of_operand(node.left);
    // A unary rule ignores its right operand; it reads the left one again.
    const int right = info->arity == 2 ? register_of_operand(node.right) : left;
    if (constant[static_cast<std::size_t>(left)] && constant[static_cast<std::size_t>(right)]) {
      const interval& l = registers_[static_cast<std::size_t>(left)];
      const interval r =
          info->arity == 2 ? registers_[static_cast<std::size_t>(right)] : interval();
      out = add_register(rule_function(info->kind)(l, r), true);
      continue;
    }
    out = add_register(interval(), false);
    step s{rule_function(info->kind), form::rule, 0, out, left, right};
    if (info->kind == Kind::Sum) {
      s.how = form::sum;
    } else if (info->kind == Kind::Difference) {
      s.how = form::difference;
    } else if (info->kind == Kind::Product) {
      s.how = form::product;
    } else if (info->kind == Kind::Power && constant[static_cast<std::size_t>(right)]) {
      // A constant exponent is read here, once. When it gives no single whole
      // exponent the rule decides (the hull over several, or the whole line).
      const interval& e = registers_[static_cast<std::size_t>(right)];
      if (const auto n = integer_exponents(e.inf(), e.sup()); n && n->first == n->last) {
        s.how = form::power;
        s.exponent = n->last;
      }
    }
    steps_.push_back(s);
  }
  result_ = register_of[static_cast<std::size_t>(root)];
  // Nothing is known of a subtree that is missing, so nothing is known of the
  // whole: the result is the whole line, as the tree walk gives.
  if (missing) *this = compiled_expression();
}

interval compiled_expression::run() const {
  interval* r = registers_.data();
  for (const step& s : steps_) {
    const interval& left = r[s.left];
    switch (s.how) {
      case form::sum:
        r[s.out] = left + r[s.right];
        break;
      case form::difference:
        r[s.out] = left - r[s.right];
        break;
      case form::product:
        r[s.out] = left * r[s.right];
        break;
      case form::power:
        r[s.out] = power(left, s.exponent);
        break;
      case form::rule:
        r[s.out] = s.rule(left, r[s.right]);
        break;
    }
  }
  return r[result_];
}

interval compiled_expression::operator()(const domain& box) const {
  const auto& components = box.intervals;
  // A box of a few names more than the expression reads is read in one pass
  // alongside the names in the same order; a larger one is searched per name.
  if (components.size() > 2 * variables_.size() + 4) {
    for (std::size_t k = 0; k < variables_.size(); ++k) {
      registers_[k] = component_or_zero(box, variables_[k]);
    }
    return run();
  }
  auto it = components.begin();
  for (const int k : in_name_order_) {
    const std::string& name = variables_[static_cast<std::size_t>(k)];
    int order = -1;
    while (it != components.end() && (order = compare_names(it->first, name)) < 0) ++it;
    registers_[static_cast<std::size_t>(k)] =
        it != components.end() && order == 0 ? it->second : missing_component();
  }
  return run();
}

interval compiled_expression::operator()(std::span<const interval> values) const {
  for (std::size_t k = 0; k < binding_.size(); ++k) {
    const int b = binding_[k];
    registers_[k] = b >= 0 && static_cast<std::size_t>(b) < values.size()
                        ? values[static_cast<std::size_t>(b)]
                        : missing_component();
  }
  return run();
}
