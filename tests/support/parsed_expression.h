// Parsing in tests of otbounds: the expression of a text the loader takes whole.
#ifndef TESTS_SUPPORT_PARSED_EXPRESSION_H
#define TESTS_SUPPORT_PARSED_EXPRESSION_H

#include <string>

#include "expression/expression.h"
#include "tests/support/parsed_expression.h"

// The expression of text; a text that does not parse whole fails the calling test
// (and gives an empty expression).
expression parsed(const std::string& text);

#endif
