// The one equality of flat trees in the tests.
#ifndef TESTS_SUPPORT_SAME_TREE_H
#define TESTS_SUPPORT_SAME_TREE_H

#include <vector>

#include "expression/node.h"

// True when a and b hold the same records in the same order, every field equal:
// kind, name (up to its NUL), number, links, reserved, value (two NaNs count as
// equal) and symbol.
bool same_tree(const std::vector<Node>& a, const std::vector<Node>& b);

#endif
