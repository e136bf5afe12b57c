// The continuous transport problem that otbounds encloses: two densities on [0, 1]
// (mu in x, nu in y) and a cost in x and y, read from text and checked before any
// work is done.
#ifndef OTBOUNDS_TRANSPORT_PROBLEM_H
#define OTBOUNDS_TRANSPORT_PROBLEM_H

#include <string>

#include "expression/expression.h"

struct problem_texts {
  std::string mu = "1";
  std::string nu = "(3/2)*(-(y^2)+1)";
  std::string cost = "(x-y)^2";
};

struct transport_problem {
  expression mu;
  expression nu;
  expression cost;
};

// Parses the three texts and checks them, in the order mu, nu, cost: the text
// parses completely; it uses no variable but x (mu), y (nu), x and y (cost); every
// exponent is a whole constant; a density is defined and bounded on [0, 1], its
// enclosure does not go below 0, and the enclosure of its total mass contains 1.
// Returns the message for the first fault, naming the option ("--mu: ..."), or the
// empty string when the problem passed every check, in which case out holds it.
// The parser's own output is kept off standard output.
std::string load_problem(const problem_texts& texts, transport_problem& out);

// Parses text into out, keeping what the parser prints off standard output; true
// when the parse was accepted, skipped no character but blanks, and every node of
// the tree is under its root.
bool parse_completely(const std::string& text, expression& out);

#endif
