// The shape of a flat expression tree: which links name operands, where the root
// is, and the one walk over a subtree that every tree walker is built on
// (printing, variables, copies, derivatives, exports, evaluations).
#ifndef EXPRESSION_DETAIL_TREE_H
#define EXPRESSION_DETAIL_TREE_H

#include <vector>

#include "expression/node.h"
#include "expression/node_kinds.h"

namespace expression_detail {

// True when i names a record of tree.
inline bool is_index(const std::vector<Node>& tree, int i) {
  return i >= 0 && i < static_cast<int>(tree.size());
}

// The root of a tree: its last record, since every builder appends a parent
// after its operands; -1 (no record) for an empty tree.
inline int root_of(const std::vector<Node>& tree) {
  return static_cast<int>(tree.size()) - 1;
}

enum class Side { Left, Right };

// The operand that the record at node names through link, or -1 when the operand
// is absent: the link is -1, out of range, or not below node. Every builder
// appends operands before their parent, so in a tree it made every link points
// below; following only such links, every path strictly descends, so no walk can
// read outside the tree or loop, whatever the records hold.
inline int operand(const std::vector<Node>& tree, int node, int link) {
  return link >= 0 && link < node && link < static_cast<int>(tree.size()) ? link : -1;
}

// The operand on one side of the record at node (see operand above).
inline int operand(const std::vector<Node>& tree, int node, Side side) {
  const Node& n = tree[static_cast<std::size_t>(node)];
  return operand(tree, node, side == Side::Left ? n.left : n.right);
}

// The hooks of a walk, all doing nothing; a walker derives from this and hides
// the hooks it needs. For a record i of arity a the walk calls, in order:
//   enter(i);
//   for the left operand (a >= 1) and then the right one (a == 2), when
//   follows(i, side): the walk of the operand, or absent(i, side) when the
//   link names no operand (see operand above);
//   between(i) after the left operand of a binary record;
//   leave(i).
// A code outside the language has arity 0. The walk stops early as soon as
// done() is true.
struct TreeVisitor {
  bool follows(int /*i*/, Side /*side*/) const { return true; }
  void enter(int /*i*/) {}
  void between(int /*i*/) {}
  void leave(int /*i*/) {}
  void absent(int /*i*/, Side /*side*/) {}
  bool done() const { return false; }
};

// The one depth-first walk of a subtree, on an explicit stack: any depth is fine,
// limited by memory only. Keep one TreeWalk per walker and reuse it, so that
// repeated walks allocate nothing; walks may nest as long as each uses its own.
class TreeWalk {
 public:
  // Walks the subtree of tree rooted at root as TreeVisitor describes; returns
  // false, visiting nothing, when root is not an index of tree. tree is not
  // changed by the walk.
  template <class Visitor>
  bool run(const std::vector<Node>& tree, int root, Visitor& visitor);

 private:
  struct Frame {
    int node;
    int stage;  // 0: not entered; 1: left side handled; 2: both sides handled
  };
  std::vector<Frame> stack_;
};

template <class Visitor>
bool TreeWalk::run(const std::vector<Node>& tree, int root, Visitor& visitor) {
  if (!is_index(tree, root)) return false;
  stack_.clear();
  stack_.push_back({root, 0});
  while (!stack_.empty() && !visitor.done()) {
    // Each stage falls through to the next unless it pushed an operand (whose
    // walk then completes before this frame is looked at again) or met an
    // absent one (after which done() is asked again).
    const std::size_t top = stack_.size() - 1;
    const int i = stack_[top].node;
    const int arity = arity_of(tree[static_cast<std::size_t>(i)].type);
    if (stack_[top].stage == 0) {
      visitor.enter(i);
      stack_[top].stage = 1;
      if (arity >= 1 && visitor.follows(i, Side::Left)) {
        const int left = operand(tree, i, Side::Left);
        if (left >= 0) {
          stack_.push_back({left, 0});
          continue;
        }
        visitor.absent(i, Side::Left);
        continue;  // absent may have ended the walk
      }
    }
    if (stack_[top].stage == 1) {
      stack_[top].stage = 2;
      if (arity == 2) {
        visitor.between(i);
        if (visitor.follows(i, Side::Right)) {
          const int right = operand(tree, i, Side::Right);
          if (right >= 0) {
            stack_.push_back({right, 0});
            continue;
          }
          visitor.absent(i, Side::Right);
          continue;
        }
      }
    }
    visitor.leave(i);
    stack_.pop_back();
  }
  return true;
}

}  // namespace expression_detail

#endif
