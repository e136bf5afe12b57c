// The pieces a mesh cuts one component into: the one rule behind mesh::cut and
// the loops that walk a cell's pieces without building a box for each.
#ifndef MESH_EQUAL_PIECES_H
#define MESH_EQUAL_PIECES_H

#include <cmath>

#include "interval/interval.h"

// The bounded component [lo, hi] cut into n pieces of equal width, in increasing
// order. Piece j runs from bound(j) to bound(j + 1), each bound j*step + lo in
// round-to-nearest, one expression for every j, so neighbours share the same
// double. The last upper bound is hi itself: n*step + lo may round below hi
// (leaving part of the component uncovered) or above it (a piece outside it). A
// component of width 0 is not cut: it is its own single piece, whatever n. A NaN
// width (an empty component) is cut too, into empty pieces. n <= 0 gives no piece
// otherwise. An unbounded component has no equal parts; mesh::cut refuses it
// before it gets here.
//
// Finite bounds more than DBL_MAX apart ([-1e308, 1e308]) make the width infinite
// and j*step + lo NaN or infinite: the bounds are then those of the halved
// component, doubled back. Halving and doubling are exact there (bounds that far
// apart are normal numbers far above the subnormals), every halved bound lies
// within [lo/2, hi/2] up to roundings far below the step, so it doubles to a
// finite double.
class equal_pieces {
 public:
  equal_pieces(const interval& component, int n)
      : lo_(component.inf()),
        hi_(component.sup()),
        n_(n),
        whole_(hi_ - lo_ == 0),
        halved_(std::isinf(hi_ - lo_) && std::isfinite(lo_) && std::isfinite(hi_)),
        step_(halved_ ? (hi_ / 2 - lo_ / 2) / n : (hi_ - lo_) / n) {}

  int count() const { return whole_ ? 1 : (n_ > 0 ? n_ : 0); }

  // Piece j, for 0 <= j < count().
  interval operator[](int j) const {
    // Rebuilt from its bounds, the same interval: GCC 12 at -O2 miscompiled a
    // version that returned a stored copy of the component inside callers' loops
    // (the piece of the previous iteration came back).
    if (whole_) return interval(lo_, hi_);
    return interval(bound(j), j == n_ - 1 ? hi_ : bound(j + 1));
  }

 private:
  double bound(int j) const {
    return halved_ ? 2 * (static_cast<double>(j) * step_ + lo_ / 2)
                   : static_cast<double>(j) * step_ + lo_;
  }

  double lo_;
  double hi_;
  int n_;
  bool whole_;
  bool halved_;
  double step_;
};

#endif
