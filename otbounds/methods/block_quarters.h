// The one split of a block of index pairs [i0, i1) x [j0, j1) into quarters, for
// the searches that descend over node pairs (refine's pricing of left-out arcs
// and its proof of the dual violation).
#ifndef OTBOUNDS_METHODS_BLOCK_QUARTERS_H
#define OTBOUNDS_METHODS_BLOCK_QUARTERS_H

#include <cstddef>

namespace otbounds {

// Calls visit(i0', i1', j0', j1') on each non-empty quarter of the block, in the
// order low i low j, low i high j, high i low j, high i high j. A side of more
// than one index is halved (the lower half the smaller); a side of one index is
// kept whole. The quarters cover the block exactly once.
template <class Visit>
void for_each_quarter(std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1,
                      Visit&& visit) {
  const std::size_t im = i1 - i0 > 1 ? i0 + (i1 - i0) / 2 : i1;
  const std::size_t jm = j1 - j0 > 1 ? j0 + (j1 - j0) / 2 : j1;
  visit(i0, im, j0, jm);
  if (jm < j1) visit(i0, im, jm, j1);
  if (im < i1) {
    visit(im, i1, j0, jm);
    if (jm < j1) visit(im, i1, jm, j1);
  }
}

}  // namespace otbounds

#endif
