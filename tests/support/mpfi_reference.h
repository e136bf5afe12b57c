// Reference enclosures of expression trees in MPFI at 256 bits, far tighter than
// any double interval they are compared with: the independent value that the
// enclosures of the toolkit are checked against.
#ifndef TESTS_SUPPORT_MPFI_REFERENCE_H
#define TESTS_SUPPORT_MPFI_REFERENCE_H

#include <mpfi.h>

#include <vector>

#include "domain/domain.h"
#include "expression/node.h"
#include "interval/interval.h"

// An MPFI interval at the reference precision, released with its owner.
class Mpfi {
 public:
  Mpfi();
  ~Mpfi();
  Mpfi(const Mpfi&) = delete;
  Mpfi& operator=(const Mpfi&) = delete;
  mpfi_t v;
};

// Encloses in out the range of the subtree at i over box (each component an
// interval; at a sample point a single double), with the language's meaning of
// every kind (a power's exponent is the truncated upper bound of its own
// enclosure; a variable the box lacks is 0). Returns false where the value is not
// defined everywhere on the box (a logarithm or square root reaching non-positive
// numbers, a division by an interval holding 0, a pole, an unbounded result) or
// for a kind without a value.
bool mpfi_reference(const std::vector<Node>& t, int i, const domain& box, mpfi_t out);

// True when the reference enclosure lies wholly outside x (or x is empty): then x
// misses the true value for certain.
bool misses_reference(const interval& x, mpfi_t ref);

#endif
