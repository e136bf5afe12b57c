// Rewritings of cost and density trees that the coupling proofs rely on: the
// reflection y -> 1 - y, the reading of a cost as a function of x - y alone or as
// a sum of functions of a(x) + b(y), and the smooth branches of a formula holding
// absolute values sqrt(sqr(u)).
#ifndef OTBOUNDS_PROOFS_COST_REWRITING_H
#define OTBOUNDS_PROOFS_COST_REWRITING_H

#include <string>
#include <vector>

#include "expression/expression.h"

namespace otbounds {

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

// One term s k h(a(x) + b(y)) of a cost; the constant k >= 0 is left out, as it
// changes neither the shape of h nor the direction of the term's Monge inequality.
struct coupled_term {
  int sign;      // s: +1 or -1
  expression h;  // in t
  expression a;  // in x alone (or a constant)
  expression b;  // in y alone (or a constant)
};

// When the cost is a sum, through sums, differences, negations and products by
// (or quotients by) variable-free factors of known sign, of terms in x alone, in
// y alone, or without variables, and of terms T in which every occurrence of x
// and y lies in one subtree N whose value is a(x) + b(y) (sums, differences,
// negations and the same constant factors of parts each in x alone, in y alone or
// without variables), writes the terms T into terms, each as s h(a(x) + b(y)) with
// T = k h(N), h being T with N replaced by the variable t, and returns true. Then
// cost(x, y) = f(x) + g(y) + sum_i s_i k_i h_i(a_i(x) + b_i(y)) wherever the cost
// is defined. Returns false, leaving terms as they were, otherwise (also when it
// holds no such term T, or more than max_terms). cost is not changed.
bool as_coupled_terms(const expression& cost, std::vector<coupled_term>& terms,
                      std::size_t max_terms = 64);

// Positions of the nodes sqrt(sqr(u)) of e's tree, which equal |u| wherever u is
// defined: the only places where the language builds a kink out of smooth parts.
std::vector<int> absolute_values(const expression& e);

// The operand u of the node at = sqrt(sqr(u)) of e (an entry of
// absolute_values(e)), as an expression of its own: its value is u's at every point.
expression absolute_value_operand(const expression& e, int at);

// e with each node at[i] (an entry of absolute_values(e)) replaced by its operand u
// when signs[i] > 0, by -u when signs[i] < 0: on a set where each such u has the
// sign given, the result equals e, and it has no kink of those nodes.
expression branch(const expression& e, const std::vector<int>& at, const std::vector<int>& signs);

// e times 2^-k (k >= 0) as one more product with a constant at the root: its
// enclosures are e's times 2^-k, exact but for underflow, which rounds outward.
expression scaled_down(const expression& e, int k);

}  // namespace otbounds

#endif
