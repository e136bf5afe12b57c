/*
 * Builds the quadtree of site blocks and answers queries on it. The constructor expands the root
 * depth first, and each block's children are appended together after it, so every child's index
 * exceeds its parent's. maxima relies on that order in its backward pass. blocks_at_depth walks
 * down from the root and carries single sites forward unchanged.
 */
#include "otbounds/plane/site_grid.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace otbounds {

block_tree::block_tree(const site_grid& grid) : grid_(grid) {
  // Every non-single block has at least two children, so the tree has fewer than 2 * n * n blocks
  // and expand never reallocates.
  blocks_.reserve(2 * grid.size());
  blocks_.push_back({0, grid.n, 0, grid.n, -1, 0});
  expand(0);
}

// Children are stored next to each other, after their parent, so a block's
// children are first_child .. first_child + children - 1.
void block_tree::expand(int index) {
  // Copied rather than referenced, since the pushes below grow blocks_.
  const site_block k = blocks_[static_cast<std::size_t>(index)];
  if (k.r1 - k.r0 == 1 && k.s1 - k.s0 == 1) return;
  // For rows [0, 3), rm = 1, giving halves [0, 1) and [1, 3). For a single row, rm = r1, so the
  // second half is empty and is skipped.
  const int rm = k.r1 - k.r0 > 1 ? k.r0 + (k.r1 - k.r0) / 2 : k.r1;
  const int sm = k.s1 - k.s0 > 1 ? k.s0 + (k.s1 - k.s0) / 2 : k.s1;
  const int first = static_cast<int>(blocks_.size());
  for (const auto& [a, b] : {std::pair{k.r0, rm}, std::pair{rm, k.r1}}) {
    if (a == b) continue;
    for (const auto& [c, d] : {std::pair{k.s0, sm}, std::pair{sm, k.s1}}) {
      if (c != d) blocks_.push_back({a, b, c, d, -1, 0});
    }
  }
  const int count = static_cast<int>(blocks_.size()) - first;
  blocks_[static_cast<std::size_t>(index)].first_child = first;
  blocks_[static_cast<std::size_t>(index)].children = count;
  // Recursion waits until all siblings are pushed, which keeps them contiguous.
  for (int c = 0; c < count; ++c) expand(first + c);
}

std::vector<int> block_tree::blocks_at_depth(int depth) const {
  std::vector<int> level{0};
  for (int d = 0; d < depth; ++d) {
    std::vector<int> next;
    for (int b : level) {
      const site_block& k = blocks_[static_cast<std::size_t>(b)];
      if (k.single()) {
        next.push_back(b);
      } else {
        for (int c = 0; c < k.children; ++c) next.push_back(k.first_child + c);
      }
    }
    level.swap(next);
  }
  return level;
}

std::vector<double> block_tree::maxima(const std::vector<double>& value) const {
  std::vector<double> m(blocks_.size(), -std::numeric_limits<double>::infinity());
  // Children come after their parents, so a backward pass sees children first.
  for (std::size_t b = blocks_.size(); b-- > 0;) {
    const site_block& k = blocks_[b];
    if (k.single()) {
      m[b] = value[k.site(grid_.n)];
    } else {
      for (int c = 0; c < k.children; ++c) {
        m[b] = std::max(m[b], m[static_cast<std::size_t>(k.first_child + c)]);
      }
    }
  }
  return m;
}

std::array<interval, 2> block_tree::box(int b) const {
  const site_block& k = blocks_[static_cast<std::size_t>(b)];
  return {grid_.span(k.r0, k.r1), grid_.span(k.s0, k.s1)};
}

}  // namespace otbounds
