// Sums, differences, products and powers through text, and the three
// substitutions that edit a copy of the tree.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "domain/domain.h"
#include "expression/expression.h"
#include "tests/support/boxes.h"
#include "tests/support/random_expression.h"
#include "tests/support/random_tree_symbolic.h"
#include "tests/support/same_tree.h"

namespace {

using Names = std::set<std::string>;

struct OperatorCase {
  const char* name;
  expression (*apply)(expression, expression);
  const char* left;
  const char* right;
  const char* text;
  Names variables;
};

expression plus(expression a, expression b) {
  return a + b;
}
expression minus(expression a, expression b) {
  return a - b;
}
expression times(expression a, expression b) {
  return a * b;
}

TEST(Algebra, OperatorsSpliceTextsParseAndSimplify) {
  const OperatorCase cases[] = {
      {"x+y", plus, "x", "y", "x+y", {"x", "y"}},
      {"x*y", times, "x", "y", "(x)*(y)", {"x", "y"}},
      {"x-y", minus, "x", "y", "(x)-(y)", {"x", "y"}},
      {"x+0", plus, "x", "0", "x", {"x"}},
      {"1*x", times, "1", "x", "x", {"x"}},
      {"x-0", minus, "x", "0", "x", {"x"}},
      {"0-x", minus, "0", "x", "(0)-(x)", {"x"}},
      // The operands' texts are spliced as they stand, not their trees.
      {"sums", times, "x+1", "y-2", "(x+1)*((y)-(2))", {"x", "y"}},
      {"a+(b+c)", plus, "a", "b+c", "a+b+c", {"a", "b", "c"}},
      {"products", times, "2*x", "x^2", "((2)*(x))*((x)^(2))", {"x"}},
  };
  for (const OperatorCase& c : cases) {
    SCOPED_TRACE(c.name);
    expression a(c.left);
    const expression b(c.right);
    const expression result = c.apply(a, b);
    EXPECT_EQ(result.text, c.text);
    EXPECT_EQ(result.variables, c.variables);
    EXPECT_EQ(a.text, c.left);
    EXPECT_EQ(b.text, c.right);
  }
}

TEST(Algebra, PowerWritesTheIntegerInDecimal) {
  expression x("x");
  EXPECT_EQ(x.pow(2).text, "(x)^(2)");
  EXPECT_EQ(x.pow(1).text, "x");
  EXPECT_EQ(x.pow(0).text, "(x)^(0)");
  EXPECT_EQ(expression("x+1").pow(3).text, "(x+1)^(3)");

  // "(x)^-2": the exponent is the negation of the constant 2.
  const expression inverse = x.pow(-2);
  EXPECT_EQ(inverse.text, "(x)^((-(2)))");
  ASSERT_EQ(inverse.tree.size(), 4u);
  EXPECT_EQ(inverse.tree[2].type, 'N');
  EXPECT_EQ(inverse.tree[3].type, 'P');
  EXPECT_EQ(inverse.tree[3].right, 2);
}

TEST(Algebra, OperandThatDoesNotParse) {
  testing::internal::CaptureStdout();
  const expression result = expression() + expression("x");
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(output, "ERREUR: syntax error\n");  // "()+(x)" stops at the second token
  EXPECT_TRUE(result.tree.empty());
  EXPECT_EQ(result.text, "");
}

// The operators join the operands' trees, so a constant keeps every digit through
// any number of operations, where the printed text keeps six.
TEST(Algebra, ConstantsKeepEveryDigit) {
  // The double nearest to 0.1234567891, as the compiler reads it; the printed
  // text shows 0.123457. It lies above 0.1234567891, so the constant as written
  // is enclosed by c and the double below it.
  const double c = 0.1234567891;
  const double below = std::nextafter(c, 0.0);
  const domain at_one = box_of({{"x", interval(1, 1)}});
  struct Chain {
    const char* name;
    expression result;
    interval expected;  // encloses the exact value at x = 1
  };
  expression scaled("0.1234567891*x");
  const Chain chains[] = {
      {"((c*x)+0)*1", (scaled + expression("0")) * expression("1"), interval(below, c)},
      {"((c*x)*1)-0", (scaled * expression("1")) - expression("0"), interval(below, c)},
      {"((c*x)*1)^1", (scaled * expression("1")).pow(1), interval(below, c)},
      {"0+((c*x)*1)", expression("0") + (scaled * expression("1")), interval(below, c)},
  };
  for (const Chain& chain : chains) {
    SCOPED_TRACE(chain.name);
    expression result = chain.result;
    EXPECT_EQ(result.text, "(0.123457)*(x)");
    EXPECT_EQ(result.variables, (Names{"x"}));
    EXPECT_TRUE(same_interval(result.Evalue(at_one), chain.expected));
  }
}

// An infinite constant prints as "inf"; read back, that would be a variable.
TEST(Algebra, InfiniteConstantStaysAConstant) {
  expression huge = expression("1e400*x") * expression("1");
  EXPECT_EQ(huge.text, "(inf)*(x)");
  EXPECT_EQ(huge.variables, (Names{"x"}));
  expression again[] = {huge + expression("0"), huge * expression("1"), huge - expression("y"),
                        huge.pow(1)};
  for (expression e : again) {
    SCOPED_TRACE(e.text);
    EXPECT_EQ(e.variables.count("inf"), 0u);
    EXPECT_EQ(e.variables.count("x"), 1u);
    for (const Node& n : e.tree) EXPECT_NE(n.symbol, "inf");
    // x = 1: the value is +inf, which no finite interval holds.
    EXPECT_EQ(e.Evalue(box_of({{"x", interval(1, 1)}, {"y", interval(0, 0)}})).sup(), INFINITY);
  }
}

// A printed a+(b-c) reads back as (a+b)-c; the joined tree keeps the operand's
// own grouping, the formula it was built as.
TEST(Algebra, OperandsKeepTheirGrouping) {
  expression sum = expression("a") + (expression("b") - expression("c"));
  ASSERT_EQ(sum.text, "a+(b)-(c)");
  const expression product = sum * expression("y");
  EXPECT_EQ(product.text, "(a+(b)-(c))*(y)");
  const std::vector<Node>& t = product.tree;
  const Node& root = t.back();
  ASSERT_EQ(root.type, '*');
  ASSERT_EQ(t[root.left].type, '+');
  EXPECT_EQ(t[t[root.left].right].type, '-');
  EXPECT_EQ(t[t[root.left].left].symbol, "a");
}

std::string spliced(const std::string& left, char op, const std::string& right) {
  return "(" + left + ")" + op + "(" + right + ")";
}

// For operands read from text, joining gives exactly what parsing the spliced
// text gives: the same records, text and variables, over random expressions of
// every kind and number form. Operands that are themselves results join like
// their printed texts wherever those read back to the same formula (integer
// constants, no regrouping).
TEST(Algebra, JoinedTreesMatchTheParsedSplicedText) {
  std::mt19937 rng(1213);
  struct Op {
    char code;
    expression (*apply)(expression, expression);
  };
  const Op ops[] = {{'+', plus}, {'-', minus}, {'*', times}};
  for (int trial = 0; trial < 600; ++trial) {
    const std::string left = random_expression_text(rng, trial % 4, default_variables());
    const std::string right = random_expression_text(rng, (trial / 4) % 4, default_variables());
    const Op& op = ops[trial % 3];
    SCOPED_TRACE(spliced(left, op.code, right));
    const expression joined = op.apply(expression(left), expression(right));
    expression parsed(spliced(left, op.code, right));
    parsed.Simplify();
    EXPECT_TRUE(same_tree(joined.tree, parsed.tree));
    EXPECT_EQ(joined.text, parsed.text);
    EXPECT_EQ(joined.variables, parsed.variables);

    const int n = trial % 7 - 3;
    const expression power = expression(left).pow(n);
    expression parsed_power("(" + left + ")^" + std::to_string(n));
    parsed_power.Simplify();
    EXPECT_TRUE(same_tree(power.tree, parsed_power.tree)) << "power " << n;
    EXPECT_EQ(power.text, parsed_power.text);
    EXPECT_EQ(power.variables, parsed_power.variables);
  }

  struct Nested {
    const char* name;
    expression joined;
    std::string text;  // the spliced printed texts
  };
  expression x("x"), y("y"), two("2");
  const Nested nested[] = {
      {"(x*y)*(x+2)", (x * y) * (x + two), spliced("(x)*(y)", '*', "x+2")},
      {"(x-y)+sin(x)", (x - y) + expression("sin(x)"), spliced("(x)-(y)", '+', "sin(x)")},
      {"((x)^(2))-(y*0)", x.pow(2) - (y * expression("0")), spliced("(x)^(2)", '-', "0")},
      {"((x+y)^(3))^(-2)", (x + y).pow(3).pow(-2), "((x+y)^(3))^-2"},
  };
  for (const Nested& c : nested) {
    SCOPED_TRACE(c.name);
    expression parsed(c.text);
    parsed.Simplify();
    EXPECT_TRUE(same_tree(c.joined.tree, parsed.tree));
    EXPECT_EQ(c.joined.text, parsed.text);
  }
}

TEST(Substitute, RenamingEditsEveryVariableRecord) {
  expression source("x+y");
  const expression renamed = source.substitute("z", "y");
  EXPECT_EQ(renamed.text, "x+z");
  EXPECT_EQ(renamed.variables, (Names{"x", "z"}));
  EXPECT_EQ(renamed.tree[1].symbol, "z");
  EXPECT_STREQ(renamed.tree[1].name, "y");  // the fixed characters keep the old name
  EXPECT_EQ(source.text, "x+y");
  EXPECT_EQ(source.tree[1].symbol, "y");

  // A name that occurs nowhere changes no record; the text is still rebuilt.
  const expression same = expression("2*x+1").substitute("z", "q");
  EXPECT_EQ(same.text, "(2)*(x)+1");
  EXPECT_TRUE(same_tree(same.tree, expression("2*x+1").tree));

  // Names are compared whole and case-sensitively; partial symbols are not variables.
  const expression exact = expression("(x*X+xx)*partial_x").substitute("w", "x");
  EXPECT_EQ(exact.text, "((w)*(X)+xx)*partial_x");
}

TEST(Substitute, RecordsOutOfReachAreEditedToo) {
  expression simplified("x*1");  // 0 x; 1 r1; 2 *(0,1)
  simplified.Simplify();         // 2 is now a copy of x; record 0 is out of reach
  const expression renamed = simplified.substitute("z", "x");
  EXPECT_EQ(renamed.tree[0].symbol, "z");
  EXPECT_EQ(renamed.tree[2].symbol, "z");
  EXPECT_EQ(renamed.text, "z");
}

TEST(Substitute, ConstantReplacesTheVariable) {
  const expression product = expression("x*y").substitute(0.0, "y");
  EXPECT_EQ(product.text, "0");
  EXPECT_TRUE(product.variables.empty());  // computed from the simplified tree

  expression source("x*x+y");
  const expression replaced = source.substitute(2.5, "x");
  EXPECT_EQ(replaced.text, "(2.5)*(2.5)+y");
  EXPECT_EQ(replaced.variables, (Names{"y"}));
  EXPECT_EQ(replaced.tree[0].type, 'r');
  EXPECT_EQ(replaced.tree[0].value, 2.5);
  EXPECT_EQ(replaced.tree[0].symbol, "x");  // no longer meaningful, left as it was
  EXPECT_EQ(source.variables, (Names{"x", "y"}));

  EXPECT_EQ(expression("x^y").substitute(1.0, "y").text, "x");
  EXPECT_EQ(expression("sin(x)").substitute(-1.0, "x").text, "sin(-1)");
}

TEST(Substitute, PartialSymbolsBecomeOneOrZero) {
  expression op("y*partial_x+x*partial_y");
  const expression by_x = op.substitue_partial("x");
  EXPECT_EQ(by_x.text, "y");
  EXPECT_EQ(by_x.variables, (Names{"x", "y"}));  // kept as copied
  const expression by_y = op.substitue_partial("y");
  EXPECT_EQ(by_y.text, "x");
  EXPECT_EQ(op.substitue_partial("z").text, "0");
  for (const Node& n : by_x.tree) EXPECT_NE(n.type, 'p');

  const expression plain = expression("x+1").substitue_partial("x");
  EXPECT_EQ(plain.text, "x+1");
  EXPECT_TRUE(same_tree(plain.tree, expression("x+1").tree));
}

}  // namespace
