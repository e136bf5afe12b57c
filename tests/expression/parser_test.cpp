// The grammar: which trees the parser builds, in which order, which texts it
// rejects and where, its fixed stack, and robustness on hostile input.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "expression/detail/globals.h"
#include "expression/detail/parse.h"
#include "expression/detail/scanner.h"
#include "expression/expression.h"
#include "tests/support/random_expression.h"
#include "tests/support/same_tree.h"

namespace {

// "index kind [value|symbol] [(left, right)]" per node, joined by "; ".
std::string describe(const std::vector<Node>& tree) {
  // Builds the description in a string stream, so a constant is written in the stream's default
  // format: sqrt(exp(ln(cosh(sinh(1.5e-3))))) shows its leaf as "r 0.0015".
  std::ostringstream out;
  for (std::size_t i = 0; i < tree.size(); ++i) {
    const Node& n = tree[i];
    if (i > 0) out << "; ";
    // The kind is a char and prints as its letter ('+', 'V', 'N', ...). Only constants show a
    // value, and only variable and partial-operator nodes show a symbol.
    out << i << ' ' << n.type;
    if (n.type == 'r') out << ' ' << n.value;
    if (n.type == 'V' || n.type == 'p') out << ' ' << n.symbol;
    // Links are shown when either one is set, so a unary node such as a negation shows "(5, -1)"
    // and a leaf shows no links.
    if (n.left != -1 || n.right != -1) out << " (" << n.left << ", " << n.right << ')';
  }
  return out.str();
}

// One parse as a test sees it. result is yyparse's return code: 0 accepted, 1 syntax error, 2
// stack exhausted in the cases below. output is everything written to standard output, and tree is
// a copy of arbre_de_node taken before the next parse clears it.
struct Parse {
  int result;
  std::string output;
  std::vector<Node> tree;
};

// Runs the parser the way expression::creation_arbre_de_node does, keeping its
// result code and what it printed.
Parse parse(const std::string& text) {
  // Both process-wide containers are emptied first so that tree and symbols hold this parse's
  // records alone.
  arbre_de_node.clear();
  liste_symboles.clear();
  // The grammar ends a text with ';'. So "x;" becomes "x;;", which keeps the record for x and then
  // fails at the second semicolon.
  const std::string input = text + ";";
  // Capturing starts before scanning because the scanner echoes skipped characters and the parser
  // prints its error line on standard output.
  testing::internal::CaptureStdout();
  yy_scan_string(input.c_str());
  const int result = yyparse();
  // The scanner's buffer is destroyed after every parse; the valgrind test checks that nothing
  // stays allocated.
  yylex_destroy();
  return {result, testing::internal::GetCapturedStdout(), arbre_de_node};
}

// Repeats open depth times, then core, then close depth times. For example nested("-(", "x", ")",
// 2) gives "-(-(x))".
std::string nested(const std::string& open, const std::string& core, const std::string& close,
                   int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += core;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// The exact lines the parser prints. A syntax error line may follow echoed skipped characters, as
// in " ERREUR: syntax error\n" for "x y".
constexpr const char* kSyntaxError = "ERREUR: syntax error\n";
constexpr const char* kExhausted = "ERREUR: memory exhausted\n";

// Records come out children first with the root last. For "2*x+1" the order is 2, x, their
// product, 1, then the sum over indices 2 and 3. The cases also fix precedence and grouping: a
// negation binds tighter than '^' ("-x^2" powers a negated x), and '^', '-' and '/' group to the
// left.
TEST(Parser, BuildsNodesInPostOrder) {
  struct Case {
    const char* text;
    const char* nodes;
  };
  const Case cases[] = {
      {"x", "0 V x"},
      {"2*x+1", "0 r 2; 1 V x; 2 * (0, 1); 3 r 1; 4 + (2, 3)"},
      {"(3/2)*(-(y^2)+1)",
       "0 r 3; 1 r 2; 2 / (0, 1); 3 V y; 4 r 2; 5 P (3, 4); 6 N (5, -1); 7 r 1; 8 + (6, 7); "
       "9 * (2, 8)"},
      {"-x^2", "0 V x; 1 N (0, -1); 2 r 2; 3 P (1, 2)"},
      {"a^b^c", "0 V a; 1 V b; 2 P (0, 1); 3 V c; 4 P (2, 3)"},
      {"(x-y)^2", "0 V x; 1 V y; 2 - (0, 1); 3 r 2; 4 P (2, 3)"},
      {"sin(x)*cos(y)", "0 V x; 1 S (0, -1); 2 V y; 3 C (2, -1); 4 * (1, 3)"},
      {"a-b-c", "0 V a; 1 V b; 2 - (0, 1); 3 V c; 4 - (2, 3)"},
      {"a/b/c", "0 V a; 1 V b; 2 / (0, 1); 3 V c; 4 / (2, 3)"},
      {"a-b+c", "0 V a; 1 V b; 2 - (0, 1); 3 V c; 4 + (2, 3)"},
      {"-a*b", "0 V a; 1 N (0, -1); 2 V b; 3 * (1, 2)"},
      {"a^-b^c", "0 V a; 1 V b; 2 N (1, -1); 3 P (0, 2); 4 V c; 5 P (3, 4)"},
      {"--a", "0 V a; 1 N (0, -1); 2 N (1, -1)"},
      {"x+y*z", "0 V x; 1 V y; 2 V z; 3 * (1, 2); 4 + (0, 3)"},
      {"a*b^c", "0 V a; 1 V b; 2 V c; 3 P (1, 2); 4 * (0, 3)"},
      {"((x))", "0 V x"},
      {"tan(x)+ATAN(y)-Sqr(z)",
       "0 V x; 1 T (0, -1); 2 V y; 3 A (2, -1); 4 + (1, 3); 5 V z; 6 2 (5, -1); 7 - (4, 6)"},
      {"sqrt(exp(ln(cosh(sinh(1.5e-3)))))",
       "0 r 0.0015; 1 i (0, -1); 2 h (1, -1); 3 L (2, -1); 4 E (3, -1); 5 R (4, -1)"},
      {"x^2*partial_y+y*partial_x",
       "0 V x; 1 r 2; 2 P (0, 1); 3 p y; 4 * (2, 3); 5 V y; 6 p x; 7 * (5, 6); 8 + (4, 7)"},
      {"x*partial_y+partial_z", "0 V x; 1 p y; 2 * (0, 1); 3 p z; 4 + (2, 3)"},
      {"a*partial_x+b*partial_y", "0 V a; 1 p x; 2 * (0, 1); 3 V b; 4 p y; 5 * (3, 4); 6 + (2, 5)"},
      {"2*x*partial_y", "0 r 2; 1 V x; 2 * (0, 1); 3 p y; 4 * (2, 3)"},
      {"partial_x+partial_y+partial_z", "0 p x; 1 p y; 2 + (0, 1); 3 p z; 4 + (2, 3)"},
      {"(a+b)*partial_x", "0 V a; 1 V b; 2 + (0, 1); 3 p x; 4 * (2, 3)"},
      {"partial_x", "0 p x"},
      {"-a/b*partial_x", "0 V a; 1 N (0, -1); 2 V b; 3 / (1, 2); 4 p x; 5 * (3, 4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Parse got = parse(c.text);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.output, "");
    EXPECT_EQ(describe(got.tree), c.nodes);
    for (std::size_t i = 0; i < got.tree.size(); ++i) {
      // Each record's number equals its index in the vector, and reserved is left at -1.
      EXPECT_EQ(got.tree[i].number, static_cast<int>(i));
      EXPECT_EQ(got.tree[i].reserved, -1);
    }
  }
}

// The parser stops at the first token it cannot use; records already reduced stay. In "x*(y+z" the
// sum y+z is built, but the product never is because ')' does not come. In "log(x)", log is read
// as a variable and the error falls on '('.
TEST(Parser, RejectsAtTheFirstWrongTokenKeepingEarlierNodes) {
  struct Case {
    const char* text;
    const char* nodes;  // what arbre_de_node holds when the error is seen
    const char* echo;   // characters skipped before the error
  };
  const Case cases[] = {
      {"", "", ""},
      {"+x", "", ""},
      {")", "", ""},
      {"x y", "0 V x", " "},
      {"log(x)", "0 V log", ""},
      {"x;", "0 V x", ""},
      {"x*(y+z", "0 V x; 1 V y; 2 V z; 3 + (1, 2)", ""},
      {"sin x", "", " "},
      {"2(x)", "0 r 2", ""},
      {"2x", "0 r 2", ""},
      {"a+b*partial_x", "0 V a; 1 V b", ""},
      {"a-b*partial_x", "0 V a; 1 V b", ""},
      {"partial_x+x", "0 p x; 1 V x", ""},
      {"x*(partial_y)", "0 V x", ""},
      {"sin(partial_x)", "", ""},
      {"a*partial_x*b", "0 V a; 1 p x; 2 * (0, 1)", ""},
      {"partial x", "", " "},
      {"x+", "0 V x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Parse got = parse(c.text);
    EXPECT_EQ(got.result, 1);
    // Skipped characters are echoed before the error line, so "sin x" prints a blank and then the
    // error.
    EXPECT_EQ(got.output, std::string(c.echo) + kSyntaxError);
    EXPECT_EQ(describe(got.tree), c.nodes);
  }
}

// Only variable nodes add to the symbol list. The y of partial_y is not added, and "log" is added
// because the scanner reads it as a variable before the error.
TEST(Parser, OnlyVariableNodesEnterTheSymbolList) {
  parse("x^2*partial_y+y*partial_x");
  EXPECT_EQ(liste_symboles, (std::set<std::string>{"x", "y"}));
  parse("x*partial_z");
  EXPECT_EQ(liste_symboles, (std::set<std::string>{"x"}));
  parse("log(x)");
  EXPECT_EQ(liste_symboles, (std::set<std::string>{"log"}));
}

// The std::string symbol keeps the whole name, while the char array name keeps only its first
// nineteen characters, for the 26-letter name as well.
TEST(Parser, VariableNodeKeepsNineteenCharactersOfItsName) {
  const std::string nineteen = "abcdefghijklmnopqrs";
  const std::string longer = nineteen + "tuvwxyz";
  for (const std::string& name : {nineteen, longer}) {
    SCOPED_TRACE(name);
    const Parse got = parse(name);
    ASSERT_EQ(got.tree.size(), 1u);
    EXPECT_EQ(got.tree[0].symbol, name);
    EXPECT_EQ(std::string(got.tree[0].name), nineteen);
  }
}

// Each "(" holds one stack entry, so 196 levels are accepted and 197 exhaust the stack with result
// 2. Each "-(" level holds two entries, so the limit halves: 98 levels pass and 99 do not.
TEST(Parser, FixedStackOfTwoHundredEntries) {
  struct Case {
    const char* name;
    std::string text;
    int result;
  };
  const Case cases[] = {
      {"196 parentheses", nested("(", "x", ")", 196), 0},
      {"197 parentheses", nested("(", "x", ")", 197), 2},
      {"98 negations", nested("-(", "x", ")", 98), 0},
      {"99 negations", nested("-(", "x", ")", 99), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Parse got = parse(c.text);
    EXPECT_EQ(got.result, c.result);
    EXPECT_EQ(got.output, c.result == 0 ? "" : kExhausted);
  }
  // The stack is back to empty for the next parse.
  const Parse after = parse("x");
  // After an exhausted parse, the next one is accepted, with a one-record tree.
  EXPECT_EQ(after.result, 0);
  EXPECT_EQ(describe(after.tree), "0 V x");
}

// A left-grouping chain is reduced as it is read, so the stack stays shallow however long the text
// is. 1001 leaves and 1000 operator records make 2001 records, '^' included.
TEST(Parser, LongLeftAssociativeChainsNeverFillTheStack) {
  for (const char* op : {"+", "^", "-", "*", "/"}) {
    SCOPED_TRACE(op);
    std::string text = "x";
    for (int i = 0; i < 1000; ++i) text += std::string(op) + "x";
    const Parse got = parse(text);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.tree.size(), 2001u);
  }
}

// Property: for random texts with every operator, function spelling and number
// form, the parser builds exactly the tree the generator intended.
TEST(Parser, RandomTextsGiveTheirIntendedTrees) {
  // A fixed seed makes every failure repeat. The depth cycles through 1 to 6.
  std::mt19937 rng(20240611);
  for (int i = 0; i < 500; ++i) {
    const RandomExpression e = random_expression(rng, 1 + i % 6, default_variables());
    SCOPED_TRACE(e.text);
    const Parse got = parse(e.text);
    ASSERT_EQ(got.result, 0);
    ASSERT_TRUE(same_tree(got.tree, e.tree)) << describe(got.tree) << "\n" << describe(e.tree);
  }
  // Operator statements use depths 1 to 4, and their trees are compared the same way.
  for (int i = 0; i < 200; ++i) {
    const RandomExpression e = random_operator_statement(rng, 1 + i % 4, default_variables());
    SCOPED_TRACE(e.text);
    const Parse got = parse(e.text);
    ASSERT_EQ(got.result, 0);
    ASSERT_TRUE(same_tree(got.tree, e.tree)) << describe(got.tree) << "\n" << describe(e.tree);
  }
}

// 100 000 leaves and 99 999 sums make 199 999 records. A sum prints its operands without
// parentheses, so the left-grouping chain prints back as exactly the input text.
TEST(ParserRobustness, SumOfOneHundredThousandTerms) {
  std::string text = "x";
  for (int i = 1; i < 100000; ++i) text += "+x";
  const expression e(text);
  ASSERT_EQ(e.tree.size(), 199999u);
  EXPECT_EQ(e.tree.back().type, '+');
  EXPECT_EQ(e.variables, (std::set<std::string>{"x"}));
  // Printing rewrites the text, so it is done on a copy and e keeps its own.
  expression printed = e;
  printed.ArbreToChaine();
  EXPECT_EQ(printed.text, text);
}

// 100 000 levels of any of these forms exceed the stack. The bare "-" form has no closing part.
TEST(ParserRobustness, DeepNestingStopsWithMemoryExhausted) {
  for (const char* open : {"(", "-(", "sin(", "-"}) {
    SCOPED_TRACE(open);
    const std::string close = std::string(open) == "-" ? "" : ")";
    const Parse got = parse(nested(open, "x", close, 100000));
    EXPECT_EQ(got.result, 2);
    EXPECT_EQ(got.output, kExhausted);
  }
}

TEST(ParserRobustness, HighBytesAreEchoedAndSkipped) {
  std::string text = "x";
  for (int c = 128; c < 256; ++c) text += static_cast<char>(c);
  text += "+y";
  const Parse got = parse(text);
  EXPECT_EQ(got.result, 0);
  EXPECT_EQ(describe(got.tree), "0 V x; 1 V y; 2 + (0, 1)");
  // Each of the 128 high bytes is echoed once and skipped, so the output is exactly those bytes,
  // in order, with no error line.
  EXPECT_EQ(got.output, text.substr(1, 128));
}

TEST(ParserRobustness, TextAfterNulIsNotSeen) {
  testing::internal::CaptureStdout();
  // The scanner reads a C string, so it stops at the NUL. It sees "x+1" without the appended ';'
  // and reports a syntax error after building x+1, while e.text keeps all six bytes.
  const expression e(std::string("x+1\0+y", 6));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kSyntaxError);
  EXPECT_EQ(e.text.size(), 6u);
  EXPECT_EQ(describe(e.tree), "0 V x; 1 r 1; 2 + (0, 1)");
  EXPECT_EQ(e.variables, (std::set<std::string>{"x"}));
}

TEST(ParserRobustness, ManyExpressionsOneAfterAnother) {
  std::mt19937 rng(7);
  testing::internal::CaptureStdout();
  for (int i = 0; i < 20000; ++i) {
    const RandomExpression r = random_expression(rng, 3, default_variables());
    // Every third text is cut short so failed parses are interleaved.
    const std::string text = i % 3 == 0 ? r.text + ")" : r.text;
    const expression e(text);
    if (i % 3 != 0) {
      ASSERT_TRUE(same_tree(e.tree, r.tree)) << text;
    }
    ASSERT_LE(e.tree.size(), r.tree.size());
  }
  const std::string output = testing::internal::GetCapturedStdout();
  std::size_t errors = 0;
  for (std::size_t at = output.find(kSyntaxError); at != std::string::npos;
       at = output.find(kSyntaxError, at + 1)) {
    ++errors;
  }
  // 6667 failed texts print one error line each and nothing else, so the output is exactly that
  // many lines.
  EXPECT_EQ(errors, 6667u);
  EXPECT_EQ(output.size(), errors * std::string(kSyntaxError).size());
}

// The node vector is reserved once from a count of the text: room for what the
// parse appends without doubling, and no room for records a text cannot give
// (operators alone).
TEST(ParserRobustness, NodeVectorRoomFollowsTheText) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t records;       // records the parse appends
    std::size_t at_most_room;  // records the vector may have room for
  };
  std::string mixed;
  while (mixed.size() < 200000) mixed += "sin(x)*y-exp(z/3.5)+ln(x)^2+(a1*2.5e-3)/b-";
  mixed += "x";
  std::string sum = "x";
  for (int i = 0; i < 100000; ++i) sum += "+x";
  const Case cases[] = {
      {"mixed", mixed, 100003, 100003 * 5 / 4},
      {"sum", sum, 200001, 200001},
      {"operators alone", std::string(1000000, '+'), 0, 200},
      {"one name, then operators", "x" + std::string(1000000, '-'), 1, 203},
      {"minus signs before a name", std::string(150, '-') + "x", 151, 151},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Swapping with an empty vector releases the old capacity (clear would keep it), so the
    // capacity measured afterwards comes from this parse alone.
    std::vector<Node>().swap(arbre_de_node);
    testing::internal::CaptureStdout();
    const expression e(c.text);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(e.tree.size(), c.records);
    // Room stays within the bound: 5/4 of the records for mixed text, exactly the records for a
    // sum, and at most about 200 when the text is only operators.
    EXPECT_LE(arbre_de_node.capacity(), c.at_most_room);
  }
}

}  // namespace
