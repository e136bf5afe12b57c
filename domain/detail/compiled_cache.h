// expression::Evalue's shortcut: the same expression is usually evaluated over box
// after box, so the programs compiled for the last few trees are kept and found
// again by the trees' contents.
#ifndef DOMAIN_DETAIL_COMPILED_CACHE_H
#define DOMAIN_DETAIL_COMPILED_CACHE_H

#include <vector>

#include "domain/domain.h"
#include "expression/node.h"
#include "interval/interval.h"

namespace domain_detail {

// The enclosure eval_subtree(tree, tree.size() - 1, box) gives, bit for bit. A
// tree is recognised by every field its enclosure depends on (kinds, links,
// constants, variable names), so a tree changed in place is compiled again. Large
// trees are walked instead of kept. Neither argument is changed; the programs are
// kept per thread.
interval enclose_compiled(const std::vector<Node>& tree, const domain& box);

}  // namespace domain_detail

#endif
