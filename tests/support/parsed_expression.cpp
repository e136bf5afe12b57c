#include "tests/support/parsed_expression.h"

#include <gtest/gtest.h>

#include "otbounds/problem/transport_problem.h"
#include "tests/support/parsed_expression.h"

expression parsed(const std::string& text) {
  expression e;
  EXPECT_TRUE(otbounds::parse_completely(text, e)) << text;
  return e;
}
