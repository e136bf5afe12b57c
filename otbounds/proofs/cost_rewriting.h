// Rewritings of cost and density trees that the coupling proofs rely on: the
// reflection y -> 1 - y, the reading of a cost as a function of x - y alone, and
// the smooth branches of a formula holding absolute values sqrt(sqr(u)).
#ifndef OTBOUNDS_PROOFS_COST_REWRITING_H
#define OTBOUNDS_PROOFS_COST_REWRITING_H

#include <string>
#include <vector>

#include "expression/expression.h"

// The expression e with every occurrence of the variable var replaced by 1 - var:
// its value at var = v is e's value at 1 - v, and so is every enclosure of it, as
// interval evaluation of 1 - var encloses 1 - v. e is not changed.
expression reflected(const expression& e, const std::string& var);

// When every occurrence of x and y in cost sits in a difference x - y or y - x,
// writes into h the cost with each x - y replaced by the variable t and each
// y - x by -t, so that
// cost(x, y) = h(x - y) for all x, y, and returns true; else returns false and
// leaves h as it was. cost is not changed.
bool as_function_of_difference(const expression& cost, expression& h);

// Positions of the nodes sqrt(sqr(u)) of e's tree, which equal |u| wherever u is
// defined: the only places where the language builds a kink out of smooth parts.
std::vector<int> absolute_values(const expression& e);

// e with each node at[i] (an entry of absolute_values(e)) replaced by its operand u
// when signs[i] > 0, by -u when signs[i] < 0: on a set where each such u has the
// sign given, the result equals e, and it has no kink of those nodes.
expression branch(const expression& e, const std::vector<int>& at, const std::vector<int>& signs);

// e times 2^-k (k >= 0) as one more product with a constant at the root: its
// enclosures are e's times 2^-k, exact but for underflow, which rounds outward.
expression scaled_down(const expression& e, int k);

#endif
