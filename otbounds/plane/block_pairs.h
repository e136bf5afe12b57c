// The one walk over pairs of blocks that every two-dimensional sweep of arcs uses
// (pricing left-out arcs, proving potentials): a pair whose bound settles it is
// left whole; otherwise the larger block is split, down to pairs of single sites.
#ifndef OTBOUNDS_PLANE_BLOCK_PAIRS_H
#define OTBOUNDS_PLANE_BLOCK_PAIRS_H

#include "otbounds/plane/site_grid.h"

namespace otbounds {

// Calls settled(bx, by) for the pair of block bx of xs and block by of ys; when it
// returns false, the pair is split (or, for two single sites, single(x site,
// y site) is called). Every pair of sites under (bx, by) is either under a settled
// pair or reaches single, exactly once.
template <typename Settled, typename Single>
void visit_block_pairs(const block_tree& xs, int bx, const block_tree& ys, int by, Settled& settled,
                       Single& single) {
  if (settled(bx, by)) return;
  const site_block& x = xs.blocks()[static_cast<std::size_t>(bx)];
  const site_block& y = ys.blocks()[static_cast<std::size_t>(by)];
  if (x.single() && y.single()) {
    single(x.site(xs.grid().n), y.site(ys.grid().n));
    return;
  }
  const long x_sites = static_cast<long>(x.r1 - x.r0) * (x.s1 - x.s0);
  const long y_sites = static_cast<long>(y.r1 - y.r0) * (y.s1 - y.s0);
  if (!x.single() && (y.single() || x_sites >= y_sites)) {
    for (int c = 0; c < x.children; ++c)
      visit_block_pairs(xs, x.first_child + c, ys, by, settled, single);
  } else {
    for (int c = 0; c < y.children; ++c)
      visit_block_pairs(xs, bx, ys, y.first_child + c, settled, single);
  }
}

}  // namespace otbounds

#endif
