// Derivatives built only when their size is known to stay reasonable: a product
// chain of n factors has a derivative of about n^2 records before simplification,
// so building first and measuring afterwards can exhaust memory.
#ifndef OTBOUNDS_PROOFS_DERIVATIVE_SIZE_H
#define OTBOUNDS_PROOFS_DERIVATIVE_SIZE_H

#include <optional>
#include <string>
#include <vector>

#include "expression/expression.h"

namespace otbounds {

// Records a derivative may hold before simplification; beyond this a derivative is
// not built. Simplification takes about a second at this size on the worst
// shapes met (long sums of products with a zero factor), and grows faster than
// the size.
constexpr double kLargestRawDerivative = 40000.0;

// An upper bound of the number of records the derivative of tree (with respect to
// any variable) has before simplification. Reads the tree once; nothing changes.
double derivative_size_bound(const std::vector<Node>& tree);

// The derivative of e by var, simplified, or nothing when its size bound exceeds
// kLargestRawDerivative or the result is empty. e is not changed.
std::optional<expression> derivative_within(const expression& e, const std::string& var);

}  // namespace otbounds

#endif
