// The one generator of seeded random trees, for the property tests of printing,
// simplification, differentiation, the centred form and the tree walk, and a
// plain double evaluator to check them against.
#ifndef TESTS_SUPPORT_RANDOM_TREE_SYMBOLIC_H
#define TESTS_SUPPORT_RANDOM_TREE_SYMBOLIC_H

#include <map>
#include <random>
#include <string>
#include <vector>

#include "expression/node.h"

enum class TreeFlavour {
  // Every kind, with many constants 0 and 1 and many products, sums,
  // differences, negations and powers with exponent 1, so the simplification
  // rules fire often and at every depth; partial-derivative leaves included.
  Identities,
  // Every differentiable kind: all operators and functions, powers with an
  // integer, a real or a negated constant exponent, and exponents that are
  // subtrees with or without variables. Arguments may leave a function's domain;
  // point_value then gives NaN.
  Differentiable,
  // Functions that are defined and differentiable everywhere, in the meaning the
  // natural interval evaluation gives them: logarithms, square roots and
  // divisors take 1 + sqr(u), tangents take atan(u), and powers have a constant
  // integer exponent from 1 to 4.
  Total,
  // Every kind that prints as text that reads back: all operators and functions,
  // variables, and non-negative finite constants of any magnitude and number of
  // digits. No p nodes.
  Printable,
};

// A tree built node by node (children before parents, root last, number = index,
// reserved -1) of at most depth operator levels over the variables vars.
std::vector<Node> random_symbolic_tree(std::mt19937& rng, int depth, TreeFlavour flavour,
                                       const std::vector<std::string>& vars);

// The value of the subtree rooted at i at a point, in doubles: real powers
// (std::pow), a missing variable is 0. NaN as soon as any value under i is not a
// finite number (outside a function's domain, a division by zero, an overflow, a
// partial-derivative leaf): the formula is then undefined at that point as a real
// function, and the sign of a zero never shows.
double point_value(const std::vector<Node>& tree, int i, const std::map<std::string, double>& at);

// The kind codes of the nodes reachable from i.
std::string kinds_under(const std::vector<Node>& tree, int i);

#endif
