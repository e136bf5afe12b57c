// A formula h of one variable t read as s * c * |u|^p: s = +-1, a constant c >= 0,
// u affine in t. Powers of |u| whose second derivative is unbounded at u = 0
// (p = 3/2, written sqrt(sqrt(sqr(u)))^3) defeat the piecewise convexity proof:
// interval evaluation of the formula of h'' over a piece that ends at the kink is
// the whole line, however small the piece, since terms such as 1/sqrt(t) are
// unbounded there and cancel. Read this way, h needs no derivative.
#ifndef OTBOUNDS_PROOFS_POWER_OF_ABSOLUTE_H
#define OTBOUNDS_PROOFS_POWER_OF_ABSOLUTE_H

#include <optional>
#include <vector>

#include "expression/node.h"

namespace otbounds {

struct power_of_absolute {
  int sign;      // s
  double power;  // p, exact: sums and products of halves and whole numbers
  int operand;   // the node of u
};

// The reading of node i of tree (a tree listed children first), none when it is
// not of that form. Why each rule holds (c, c' >= 0 constants, u affine):
// sqrt(sqr(u)) = |u|; u^2k = sqr(u)^k = |u|^2k; sqrt(c |u|^p) = sqrt(c) |u|^(p/2);
// (s c |u|^p)^n = s^n c^n |u|^(pn); -(s c |u|^p) = (-s) c |u|^p; a constant k of
// known sign times s c |u|^p is sign(k) s |k| c |u|^p, and over k the same with
// 1/|k|; two readings of the same |u| (equal subtrees up to leading negations, so
// |u| the same function) multiply to s s' c c' |u|^(p+p'). Every p kept is a
// multiple of 2^-20 below 2^20, so the sums, halvings and products by whole
// numbers up to 64 that build it are exact in doubles, and a test such as p >= 1
// is a test on the true exponent. tree is not changed.
std::optional<power_of_absolute> read_power_of_absolute(const std::vector<Node>& tree, int i);

}  // namespace otbounds

#endif
