/*
 * Wraps parsing and problem loading in non-fatal gtest expectations, so a failure is recorded in
 * the calling test and execution goes on with whatever the call left behind.
 */
#include "tests/support/parsed_expression.h"

#include <gtest/gtest.h>

#include "otbounds/problem/transport_problem.h"
#include "tests/support/parsed_expression.h"

expression parsed(const std::string& text) {
  expression e;
  EXPECT_TRUE(otbounds::parse_completely(text, e)) << text;
  return e;
}

otbounds::transport_problem loaded_problem(const char* mu, const char* nu, const char* cost) {
  otbounds::problem_texts texts;
  texts.mu = mu;
  texts.nu = nu;
  texts.cost = cost;
  otbounds::transport_problem problem;
  EXPECT_EQ(otbounds::load_problem(texts, problem), "") << cost;
  return problem;
}
