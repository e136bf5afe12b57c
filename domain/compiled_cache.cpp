#include "domain/compiled_cache.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "domain/compiled.h"
#include "domain/eval.h"
#include "expression/node_kinds.h"
#include "expression/tree.h"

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
  int left;
  int right;
  std::uint64_t value;  // the bits of the constant: -0 and NaN payloads count
};

struct kept_program {
  std::vector<record_key> records;
  std::vector<std::string> names;  // the symbols of the V records, in order
  compiled_expression program;
};

record_key key_of(const Node& node) {
  return {node.type, node.left, node.right, std::bit_cast<std::uint64_t>(node.value)};
}

bool names_a_variable(const Node& node) {
  return node.type == static_cast<char>(Kind::Variable);
}

bool matches(const kept_program& kept, const std::vector<Node>& tree) {
  if (kept.records.size() != tree.size()) return false;
  std::size_t name = 0;
  for (std::size_t i = 0; i < tree.size(); ++i) {
    const Node& node = tree[i];
    const record_key& key = kept.records[i];
    if (node.type != key.type || node.left != key.left || node.right != key.right ||
        std::bit_cast<std::uint64_t>(node.value) != key.value) {
      return false;
    }
    if (names_a_variable(node) && node.symbol != kept.names[name++]) return false;
  }
  return true;
}

kept_program compile(const std::vector<Node>& tree) {
  kept_program kept;
  kept.records.reserve(tree.size());
  for (const Node& node : tree) {
    kept.records.push_back(key_of(node));
    if (names_a_variable(node)) kept.names.push_back(node.symbol);
  }
  kept.program = compiled_expression(tree, root_of(tree));
  return kept;
}

}  // namespace

interval enclose_compiled(const std::vector<Node>& tree, const domain& box) {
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
