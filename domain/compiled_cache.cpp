#include "domain/detail/compiled_cache.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "domain/detail/box_component.h"
#include "domain/detail/compiled.h"
#include "domain/detail/eval.h"
#include "expression/detail/tree.h"
#include "expression/node_kinds.h"

using namespace domain_detail;
using namespace expression_detail;

namespace {

// Trees above this many records are walked: keeping a copy of their records would
// cost memory, and their evaluation outweighs the walk's overhead anyway.
constexpr std::size_t kLargestKept = 64;
// Programs kept: the transport discretisation and otbounds alternate between a few
// expressions.
constexpr std::size_t kKept = 4;

// What the enclosure of a record depends on, apart from a variable's name.
struct record_key {
  char type;
  signed char rounding;  // of a constant: which side of value it lies on
  int left;
  int right;
  std::uint64_t value;  // the bits of the constant: -0 and NaN payloads count
};

struct kept_program {
  std::vector<record_key> records;
  // The V records: their positions and symbols.
  std::vector<std::pair<std::size_t, std::string>> names;
  compiled_expression program;
};

record_key key_of(const Node& node) {
  return {node.type, node.rounding, node.left, node.right,
          std::bit_cast<std::uint64_t>(node.value)};
}

bool names_a_variable(const Node& node) {
  return node.type == static_cast<char>(Kind::Variable);
}

bool matches(const kept_program& kept, const std::vector<Node>& tree) {
  const std::size_t size = tree.size();
  if (kept.records.size() != size) return false;
  // The differences of all records gathered first, one test at the end: a tree
  // evaluated again is the common case, and it has no difference at all.
  const Node* node = tree.data();
  const record_key* key = kept.records.data();
  std::uint64_t differ = 0;
  for (std::size_t i = 0; i < size; ++i) {
    differ |= static_cast<unsigned char>(node[i].type ^ key[i].type) |
              static_cast<unsigned char>(node[i].rounding ^ key[i].rounding) |
              static_cast<std::uint32_t>(node[i].left ^ key[i].left) |
              static_cast<std::uint32_t>(node[i].right ^ key[i].right) |
              (std::bit_cast<std::uint64_t>(node[i].value) ^ key[i].value);
  }
  if (differ != 0) return false;
  // The kinds agree, so the V records are where they were.
  for (const auto& [position, name] : kept.names) {
    if (!same_name(node[position].symbol, name)) return false;
  }
  return true;
}

kept_program compile(const std::vector<Node>& tree) {
  kept_program kept;
  kept.records.reserve(tree.size());
  for (std::size_t i = 0; i < tree.size(); ++i) {
    kept.records.push_back(key_of(tree[i]));
    if (names_a_variable(tree[i])) kept.names.emplace_back(i, tree[i].symbol);
  }
  kept.program = compiled_expression(tree, root_of(tree));
  return kept;
}

}  // namespace

interval domain_detail::enclose_compiled(const std::vector<Node>& tree, const domain& box) {
  if (tree.size() > kLargestKept) {
    return eval_subtree(tree, root_of(tree), box);
  }
  thread_local std::array<kept_program, kKept> kept;
  thread_local std::size_t next = 0;  // the slot a new program replaces
  for (const kept_program& k : kept) {
    if (!k.records.empty() && matches(k, tree)) return k.program(box);
  }
  kept_program& slot = kept[next];
  next = (next + 1) % kKept;
  slot = compile(tree);
  return slot.program(box);
}
