// Simplification by nine identity rules, rewriting records in place.
//
// A rewrite copies the record of one operand over the node, so the tree keeps its
// length and the node keeps its position; records that drop out of the tree stay
// in the vector. Rewrites happen one at a time, always at the highest position
// where a rule applies, and the outcome depends on that order (a parent rewritten
// before its child copies the child as it was then).
#include "expression/detail/simplify.h"

#include <queue>

#include "expression/detail/tree.h"
#include "expression/expression.h"

using namespace expression_detail;

namespace {

// Only a constant written exactly: 1e-400 is no 0, 1.00000000000000000001 no 1.
bool is_constant(const Node& n, double c) {
  return n.type == code(Kind::Constant) && n.value == c && n.rounding == 0;
}

// The position whose record replaces the node at i under the first rule that
// applies, or -1 when none does. Binary rules come first, in their fixed order;
// the negation rule is tested only when no binary rule applies.
int rewrite_source(const std::vector<Node>& tree, int i) {
  const Node& n = tree[i];
  if (operand(tree, i, n.left) >= 0 && operand(tree, i, n.right) >= 0) {
    const Node& l = tree[n.left];
    const Node& r = tree[n.right];
    const bool product = n.type == code(Kind::Product);
    if (product && is_constant(l, 1)) return n.right;                          // 1*x -> x
    if (product && is_constant(r, 1)) return n.left;                           // x*1 -> x
    if (n.type == code(Kind::Sum) && is_constant(r, 0)) return n.left;         // x+0 -> x
    if (n.type == code(Kind::Difference) && is_constant(r, 0)) return n.left;  // x-0 -> x
    if (n.type == code(Kind::Sum) && is_constant(l, 0)) return n.right;        // 0+x -> x
    if (product && is_constant(l, 0)) return n.left;                           // 0*x -> 0
    if (product && is_constant(r, 0)) return n.right;                          // x*0 -> 0
    if (n.type == code(Kind::Power) && is_constant(r, 1)) return n.left;       // x^1 -> x
  }
  if (n.type == code(Kind::Negation) && operand(tree, i, n.left) >= 0 &&
      is_constant(tree[n.left], 0)) {
    return n.left;  // -(0) -> 0
  }
  return -1;
}

// A link that was no operand at the source (at or above it) stays no operand
// in the copy: copied up to a higher position it would otherwise become a real
// link, and rewrites on such a malformed tree could go round for ever.
void replace(std::vector<Node>& tree, int i, int source) {
  tree[i] = tree[source];
  tree[i].number = i;
  tree[i].left = operand(tree, source, tree[i].left);
  tree[i].right = operand(tree, source, tree[i].right);
}

}  // namespace

// Rewrites until no rule applies, making exactly the rewrites that repeated
// single-rewrite scans make, in the same order, without rescanning the whole tree
// each time. After a rewrite at i only record i has changed, and a node's rules
// read only the node and its operands, so the nodes that can newly match are i
// itself and the nodes that link to i, all above i; everything below i is as it
// was. The scan below i is therefore resumed where it stopped, and the nodes
// above it that need a second look are kept in a max-heap: the highest of them
// that matches is the highest match of the whole tree.
//
// While one position is rewritten again and again, no other position starts or
// stops matching: the rules look at an operand only to see whether it is the
// constant 0 or 1, and a record that still matches a rule is never a constant.
// So the rewrites at a position run without interruption until it holds a
// record that matches nothing, and only that last record is seen by anyone.
// When the first record copied comes from a position the scan has not reached
// (nothing at or below it has been rewritten), the records copied after it are
// the ones that position's own run would copy, and the run jumps to where that
// walk ends; the ends are remembered, so a chain such as x*1*1*...*1, whose
// every record is rewritten once per level below it, costs linear time instead
// of time proportional to the square of its length.
void expression_detail::simplify_tree(std::vector<Node>& tree) {
  const int size = static_cast<int>(tree.size());
  // Parent lists as singly linked lists in flat arrays: first_parent[c] heads the
  // list of c; entries whose parent no longer links to c are harmless (the
  // parent is merely looked at again).
  std::vector<int> first_parent(size, -1);
  std::vector<int> next_entry;
  std::vector<int> entry_parent;
  next_entry.reserve(2 * static_cast<std::size_t>(size));
  entry_parent.reserve(2 * static_cast<std::size_t>(size));
  const auto add_parent = [&](int child, int parent) {
    if (operand(tree, parent, child) < 0) return;
    next_entry.push_back(first_parent[child]);
    entry_parent.push_back(parent);
    first_parent[child] = static_cast<int>(entry_parent.size()) - 1;
  };
  for (int p = 0; p < size; ++p) {
    add_parent(tree[p].left, p);
    if (tree[p].right != tree[p].left) add_parent(tree[p].right, p);
  }

  std::priority_queue<int> recheck;
  std::vector<char> queued(size, 0);
  const auto queue = [&](int p) {
    if (!queued[p]) {
      queued[p] = 1;
      recheck.push(p);
    }
  };

  // Where the run of rewrites starting from the record at an unexamined
  // position ends: the position of the last record it copies (the position
  // itself when its record matches no rule). Valid while the position is
  // unexamined, since the walk reads only records below it.
  std::vector<int> walk_end(size, -1);
  std::vector<int> path;
  const auto end_of_walk = [&](int s) {
    path.clear();
    int e = s;
    while (walk_end[e] < 0) {
      const int next = rewrite_source(tree, e);
      if (next < 0) {
        walk_end[e] = e;
        break;
      }
      path.push_back(e);
      e = next;
    }
    for (int q : path) walk_end[q] = walk_end[e];
    return walk_end[e];
  };

  // Every position above scan is either queued or matches no rule; nothing at
  // or below scan has been rewritten.
  int scan = size - 1;
  for (;;) {
    int at = -1;
    int source = -1;
    while (!recheck.empty() && at < 0) {
      const int p = recheck.top();
      recheck.pop();
      queued[p] = 0;
      source = rewrite_source(tree, p);
      if (source >= 0) at = p;
    }
    while (at < 0 && scan >= 0) {
      source = rewrite_source(tree, scan);
      if (source >= 0) at = scan;
      --scan;
    }
    if (at < 0) return;
    for (;;) {
      if (source <= scan) source = end_of_walk(source);
      replace(tree, at, source);
      source = rewrite_source(tree, at);
      if (source < 0) break;
    }
    add_parent(tree[at].left, at);
    if (tree[at].right != tree[at].left) add_parent(tree[at].right, at);
    queue(at);
    for (int e = first_parent[at]; e >= 0; e = next_entry[e]) queue(entry_parent[e]);
  }
}

bool expression_detail::simplify_step(std::vector<Node>& tree) {
  for (int i = static_cast<int>(tree.size()) - 1; i >= 0; --i) {
    const int source = rewrite_source(tree, i);
    if (source >= 0) {
      replace(tree, i, source);
      return false;
    }
  }
  return true;
}

bool expression::simplify() {
  return simplify_step(tree);
}

void expression::Simplify() {
  simplify_tree(tree);
  ArbreToChaine();
}
