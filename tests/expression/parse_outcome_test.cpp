// The outcome of the last parse: the parser's status and whether characters
// outside the language were skipped, next to the lines the parse prints, which
// stay exactly as they were.
#include <gtest/gtest.h>

#include <string>

#include "expression/detail/parse.h"
#include "expression/expression.h"

using namespace expression_detail;

namespace {

std::string nested(int depth) {
  return std::string(depth, '(') + "x" + std::string(depth, ')');
}

const char* name_of(parse_status status) {
  switch (status) {
    case parse_status::accepted:
      return "accepted";
    case parse_status::syntax_error:
      return "syntax error";
    case parse_status::stack_exhausted:
      return "stack exhausted";
  }
  return "?";
}

struct outcome_case {
  const char* name;
  std::string text;
  parse_status status;
  bool skipped;
  std::string printed;  // what the parse writes to standard output
  std::size_t records;  // records the tree keeps
};

const outcome_case kCases[] = {
    {"good text", "(3/2)*(-(y^2)+1)", parse_status::accepted, false, "", 10},
    {"operator statement", "x^2*partial_y+y*partial_x", parse_status::accepted, false, "", 9},
    {"every function", "sin(cos(tan(atan(exp(ln(sqrt(sqr(cosh(sinh(x))))))))))",
     parse_status::accepted, false, "", 11},
    {"leading point", ".5", parse_status::accepted, true, ".", 1},
    {"trailing point", "1.", parse_status::accepted, true, ".", 1},
    {"a blank", "x + y", parse_status::accepted, true, "  ", 3},
    {"a tab and a newline", "x\t+\ny", parse_status::accepted, true, "\t\n", 3},
    {"high bytes", "x\xc3\xa9", parse_status::accepted, true, "\xc3\xa9", 1},
    {"log is a name", "log(x)", parse_status::syntax_error, false, "ERREUR: syntax error\n", 1},
    {"unclosed", "x*(y+z", parse_status::syntax_error, false, "ERREUR: syntax error\n", 4},
    {"empty text", "", parse_status::syntax_error, false, "ERREUR: syntax error\n", 0},
    {"blank then error", "x y", parse_status::syntax_error, true, " ERREUR: syntax error\n", 1},
    {"196 parentheses", nested(196), parse_status::accepted, false, "", 1},
    // x is read before the stack fills: the tree alone looks like a good parse.
    {"197 parentheses", nested(197), parse_status::stack_exhausted, false,
     "ERREUR: memory exhausted\n", 1},
};

TEST(ParseOutcome, StatusAndSkippedCharactersNextToTheSamePrintedLines) {
  for (const outcome_case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStdout();
    const expression e(c.text);
    const parse_outcome got = last_parse_outcome();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(name_of(got.status), std::string(name_of(c.status)));
    EXPECT_EQ(got.skipped_characters, c.skipped);
    EXPECT_EQ(got.clean(), c.status == parse_status::accepted && !c.skipped);
    EXPECT_EQ(e.tree.size(), c.records);
  }
}

// Each parse starts afresh: a clean parse after an unclean one is clean, also
// when it goes through creation_arbre_de_node on an existing expression.
TEST(ParseOutcome, EachParseReportsOnlyItself) {
  for (const outcome_case& before : kCases) {
    for (const outcome_case& after : kCases) {
      SCOPED_TRACE(std::string(before.name) + " then " + after.name);
      testing::internal::CaptureStdout();
      const expression first(before.text);
      expression second;
      second.text = after.text;
      second.creation_arbre_de_node();
      testing::internal::GetCapturedStdout();
      const parse_outcome got = last_parse_outcome();
      EXPECT_EQ(got.status, after.status);
      EXPECT_EQ(got.skipped_characters, after.skipped);
    }
  }
}

// Held back, a parse prints nothing and leaves its lines in a string; the
// expression and the outcome are those of an ordinary parse.
TEST(ParseOutcome, HeldBackParseKeepsItsLinesOffStandardOutput) {
  for (const outcome_case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string printed = "kept:";
    testing::internal::CaptureStdout();
    const expression held = expression_held_back(c.text, printed);
    const parse_outcome got = last_parse_outcome();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(printed, "kept:" + c.printed);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.skipped_characters, c.skipped);
    EXPECT_EQ(held.text, c.text);
    EXPECT_EQ(held.tree.size(), c.records);

    // Standard output is the destination again afterwards.
    testing::internal::CaptureStdout();
    const expression ordinary(c.text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(ordinary.variables, held.variables);
  }
}

}  // namespace
