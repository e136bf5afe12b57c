// Sums, differences, products and powers through text, and the three
// substitutions that edit a copy of the tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expression/expression.h"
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
