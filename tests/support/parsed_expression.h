// Parsing in tests of otbounds: the expression of a text the loader takes whole,
// and a whole problem from its three texts.
#ifndef TESTS_SUPPORT_PARSED_EXPRESSION_H
#define TESTS_SUPPORT_PARSED_EXPRESSION_H

#include <string>

#include "expression/expression.h"
#include "otbounds/problem/transport_problem.h"
#include "tests/support/parsed_expression.h"

// The expression of text; a text that does not parse whole fails the calling test
// (and gives an empty expression).
expression parsed(const std::string& text);

// The problem of the densities mu, nu and the cost, loaded and checked as the
// program does; a refusal fails the calling test (and gives an empty problem).
otbounds::transport_problem loaded_problem(const char* mu, const char* nu, const char* cost);

#endif
