// Seeded random generators of valid expressions, for property tests. Every
// generator draws only from the std::mt19937 it is given, so a fixed seed gives
// the same expressions on every run and platform.
#ifndef TESTS_SUPPORT_RANDOM_EXPRESSION_H
#define TESTS_SUPPORT_RANDOM_EXPRESSION_H

#include <random>
#include <string>
#include <vector>

#include "expression/node.h"

// A text of the expression language together with the exact tree the parser
// builds for it (nodes in the parser's order, number = index, name and symbol of
// V nodes, value = atof of the number's text).
struct RandomExpression {
  std::string text;
  std::vector<Node> tree;
};

// The variable names used when a test does not care: x, y and z.
const std::vector<std::string>& default_variables();

// A random arithmetic expression of at most depth operator levels over vars
// (valid identifiers that are not keywords). It uses every operator, unary minus
// and every function (keywords in all three accepted spellings), numbers in
// every accepted form (integers, decimals, exponents), only the parentheses that
// the intended tree needs plus some redundant ones, and no blanks, so parsing it
// echoes nothing. depth 0 gives a variable or a number.
RandomExpression random_expression(std::mt19937& rng, int depth,
                                   const std::vector<std::string>& vars);

// The text of random_expression.
std::string random_expression_text(std::mt19937& rng, int depth,
                                   const std::vector<std::string>& vars);

// A random differential-operator statement: a sum of one to four terms, each
// "partial_v" alone or a coefficient of at most depth levels times "partial_v".
RandomExpression random_operator_statement(std::mt19937& rng, int depth,
                                           const std::vector<std::string>& vars);

#endif
