/*
 * Compares two flat trees index by index and fails at a length difference or the first differing
 * field.
 */
#include "tests/support/same_tree.h"

#include <cmath>
#include <cstring>

bool same_tree(const std::vector<Node>& a, const std::vector<Node>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const Node& x = a[k];
    const Node& y = b[k];
    // NaN never equals itself under ==, so without this test a tree holding a NaN value would
    // differ from its own copy.
    const bool same_value = x.value == y.value || (std::isnan(x.value) && std::isnan(y.value));
    // strncmp stops at the first NUL, so bytes after it in name are ignored.
    if (x.type != y.type || std::strncmp(x.name, y.name, sizeof x.name) != 0 ||
        x.number != y.number || x.left != y.left || x.right != y.right ||
        x.reserved != y.reserved || !same_value || x.symbol != y.symbol) {
      return false;
    }
  }
  return true;
}
