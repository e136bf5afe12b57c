// Resource limits. Trees far deeper than native recursion could follow (chains of
// 100 000 nodes, a parsed sum of 100 000 terms, 10 000 powers) go through every
// walker: printing, the variable set, copying, differentiation, simplification,
// natural evaluation, the centred form, both Taylor expansions and both exports.
// Each result is checked against a reference built level by level. The algebra
// operators join trees without reading text back, so their results nest past the
// parser's fixed stack without a report. A parsed text's tree grows in
// proportion to its tokens.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "domain/domain.h"
#include "domain/taylor.h"
#include "expression/detail/globals.h"
#include "expression/expression.h"
#include "interval/interval.h"
#include "tests/support/boxes.h"
#include "tests/support/export_cases.h"
#include "tests/support/random_tree_symbolic.h"
#include "tests/support/same_tree.h"

namespace {

using Series = std::vector<interval>;

constexpr int kDepth = 100000;  // even, so that an even number of negations cancels
constexpr int kPowers = 10000;
constexpr int kOrder = 4;

std::string repeated(const std::string& piece, int times) {
  std::string out;
  out.reserve(piece.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Appends records in post-order, each numbered by its position.
class Builder {
 public:
  int variable(const char* symbol) {
    const int at = add('V', -1, -1);
    nodes[at].symbol = symbol;
    nodes[at].name[0] = symbol[0];
    return at;
  }
  int constant(double value) {
    const int at = add('r', -1, -1);
    nodes[at].value = value;
    return at;
  }
  int unary(char type, int operand) { return add(type, operand, -1); }
  int binary(char type, int left, int right) { return add(type, left, right); }

  std::vector<Node> nodes;

 private:
  int add(char type, int left, int right) {
    Node n;
    n.type = type;
    n.number = static_cast<int>(nodes.size());
    n.left = left;
    n.right = right;
    nodes.push_back(n);
    return n.number;
  }
};

int root(const std::vector<Node>& tree) {
  return static_cast<int>(tree.size()) - 1;
}

// A deep tree in x with what each walker must give for it. References are built
// one level at a time with the same operations in the same order, so they agree
// bit for bit with a walk that visits every level.
struct Shape {
  std::vector<Node> tree;
  std::string printed;
  // The natural enclosure over {x: x}.
  std::function<interval(const interval& x)> enclosure;
  // The interval series of the tree composed with the series sx of x.
  std::function<Series(const std::vector<Node>& tree, const Series& sx)> series;
  // The first coefficient of the point series from x0.
  std::function<double(double x0)> point_value;
  // The derivative's text with respect to x, for chains whose derivative has a
  // size linear in the depth; empty for chains whose every level copies its
  // operand, whose derivative the rules make quadratic in size (differentiated
  // at a small depth below).
  std::string derivative;
};

// A one-level tree applying `type` to y, expanded with y's series: one level of
// a chain of that kind.
Series one_level(char type, const Series& sy, int exponent = 0) {
  Builder b;
  const int y = b.variable("y");
  if (exponent != 0) {
    b.binary(type, y, b.constant(exponent));
  } else {
    b.unary(type, y);
  }
  taylor u;
  u.series["y"] = sy;
  return Taylor_ode(b.nodes, root(b.nodes), u, kOrder);
}

// One more level of `type` over the series of the root's operand: for chains
// whose levels are costly to repeat one call at a time. The point series, whose
// first coefficient is checked level by level, shows that the walk, shared by
// both expansions, reaches the bottom.
std::function<Series(const std::vector<Node>&, const Series&)> outer_level(char type,
                                                                           int exponent = 0) {
  return [type, exponent](const std::vector<Node>& tree, const Series& sx) {
    taylor u;
    u.series["x"] = sx;
    return one_level(type, Taylor_ode(tree, tree.back().left, u, kOrder), exponent);
  };
}

Series negated(const Series& s) {
  Series out(s.size());
  for (std::size_t k = 0; k < s.size(); ++k) out[k] = -s[k];
  return out;
}

// -(-(...-(x)...)), kDepth levels.
Shape negations() {
  Builder b;
  int at = b.variable("x");
  for (int i = 0; i < kDepth; ++i) at = b.unary('N', at);
  return {b.nodes,
          repeated("(-(", kDepth) + "x" + repeated("))", kDepth),
          [](const interval& x) {
            interval v = x;
            for (int i = 0; i < kDepth; ++i) v = interval() - v;
            return v;
          },
          [](const std::vector<Node>&, const Series& sx) {
            Series s = sx;
            for (int i = 0; i < kDepth; ++i) s = negated(s);
            return s;
          },
          [](double x0) { return x0; },
          repeated("(-(", kDepth) + "1" + repeated("))", kDepth)};
}

// sin(sin(...sin(x)...)), kDepth levels.
Shape sines() {
  Builder b;
  int at = b.variable("x");
  for (int i = 0; i < kDepth; ++i) at = b.unary('S', at);
  return {b.nodes,
          repeated("sin(", kDepth) + "x" + repeated(")", kDepth),
          [](const interval& x) {
            interval v = x;
            for (int i = 0; i < kDepth; ++i) v = sin(v);
            return v;
          },
          outer_level('S'),
          [](double x0) {
            for (int i = 0; i < kDepth; ++i) x0 = std::sin(x0);
            return x0;
          },
          ""};
}

// x-(x-(...-(x-x)...)), kDepth differences leaning right.
Shape right_differences() {
  Builder b;
  int at = b.variable("x");
  for (int i = 0; i < kDepth; ++i) {
    const int x = b.variable("x");
    at = b.binary('-', x, at);
  }
  return {b.nodes,
          repeated("(x)-(", kDepth) + "x" + repeated(")", kDepth),
          [](const interval& x) {
            interval v = x;
            for (int i = 0; i < kDepth; ++i) v = x - v;
            return v;
          },
          [](const std::vector<Node>&, const Series& sx) {
            Series s = sx;
            for (int i = 0; i < kDepth; ++i) {
              for (std::size_t k = 0; k < s.size(); ++k) s[k] = sx[k] - s[k];
            }
            return s;
          },
          [](double x0) {
            double v = x0;
            for (int i = 0; i < kDepth; ++i) v = x0 - v;
            return v;
          },
          repeated("(1)-(", kDepth) + "1" + repeated(")", kDepth)};
}

// x+x+...+x parsed from text: kDepth terms leaning left.
Shape parsed_sum() {
  const std::string text = "x" + repeated("+x", kDepth - 1);
  return {expression(text).tree,
          text,
          [](const interval& x) {
            interval v = x;
            for (int i = 1; i < kDepth; ++i) v = v + x;
            return v;
          },
          [](const std::vector<Node>&, const Series& sx) {
            Series s = sx;
            for (int i = 1; i < kDepth; ++i) {
              for (std::size_t k = 0; k < s.size(); ++k) s[k] = s[k] + sx[k];
            }
            return s;
          },
          [](double x0) {
            double v = x0;
            for (int i = 1; i < kDepth; ++i) v = v + x0;
            return v;
          },
          "1" + repeated("+1", kDepth - 1)};
}

// x^2^...^2 parsed from text: kPowers squarings leaning left, the tree that
// applying pow(2) 10 000 times would give if its text did not nest.
Shape parsed_powers() {
  return {expression("x" + repeated("^2", kPowers)).tree,
          repeated("(", kPowers) + "x" + repeated(")^(2)", kPowers),
          [](const interval& x) {
            interval v = x;
            for (int i = 0; i < kPowers; ++i) v = power(v, 2);
            return v;
          },
          outer_level('P', 2),
          [](double x0) {
            for (int i = 0; i < kPowers; ++i) x0 = std::pow(x0, 2);
            return x0;
          },
          ""};
}

struct ShapeMaker {
  const char* name;
  Shape (*make)();
};

std::string shape_name(const testing::TestParamInfo<ShapeMaker>& info) {
  return info.param.name;
}

// One shape per test, so that each process builds only the tree it walks.
class DeepTree : public testing::TestWithParam<ShapeMaker> {
 protected:
  void SetUp() override { shape_ = GetParam().make(); }

  const Shape& shape() const { return shape_; }
  const std::vector<Node>& tree() const { return shape_.tree; }
  expression as_expression() const {
    expression e;
    e.tree = shape_.tree;
    e.variables_eq();
    return e;
  }

 private:
  Shape shape_;
};

// Chains whose derivative has a size linear in the depth.
class DeepTreeLinearDerivative : public DeepTree {};
// One chain of each lean for the exports, which write a line or more per record
// (and flush the drawing after every closing line).
class DeepTreeExport : public DeepTree {};

const ShapeMaker kNegations{"negations", negations};
const ShapeMaker kSines{"sines", sines};
const ShapeMaker kRightDifferences{"right_differences", right_differences};
const ShapeMaker kParsedSum{"parsed_sum", parsed_sum};
const ShapeMaker kParsedPowers{"parsed_powers", parsed_powers};

INSTANTIATE_TEST_SUITE_P(Chains, DeepTree,
                         testing::Values(kNegations, kSines, kRightDifferences, kParsedSum,
                                         kParsedPowers),
                         shape_name);
INSTANTIATE_TEST_SUITE_P(Chains, DeepTreeLinearDerivative,
                         testing::Values(kNegations, kRightDifferences, kParsedSum), shape_name);
INSTANTIATE_TEST_SUITE_P(Chains, DeepTreeExport,
                         testing::Values(kNegations, kRightDifferences, kParsedPowers), shape_name);

TEST_P(DeepTree, PrintVariablesAndCopy) {
  EXPECT_EQ(Arbre2Chaine(tree(), root(tree())), shape().printed);
  EXPECT_EQ(variables2eq(tree(), root(tree())), std::set<std::string>{"x"});
  arbre_derive.clear();
  EXPECT_EQ(Copie_de_Arbre(tree(), root(tree())), root(tree()));
  EXPECT_EQ(arbre_derive.size(), tree().size());
  EXPECT_EQ(Arbre2Chaine(arbre_derive, root(arbre_derive)), shape().printed);
}

TEST_P(DeepTree, NaturalEnclosure) {
  const interval x(0.5, 1);
  const domain box = box_of({{"x", x}});
  const interval expected = shape().enclosure(x);
  EXPECT_TRUE(same_interval(Eval(tree(), root(tree()), box), expected));
  EXPECT_TRUE(same_interval(as_expression().Evalue(box), expected));
}

// Equal element by element, NaN matching NaN.
testing::AssertionResult same_doubles(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return testing::AssertionFailure() << "different lengths";
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (!(a[k] == b[k] || (std::isnan(a[k]) && std::isnan(b[k])))) {
      return testing::AssertionFailure() << "coefficient " << k << ": " << a[k] << " vs " << b[k];
    }
  }
  return testing::AssertionSuccess();
}

TEST_P(DeepTree, TaylorSeries) {
  const Series sx{interval(0.5, 1), interval(1), interval(0), interval(0), interval(0)};
  taylor u;
  u.series["x"] = sx;
  const Series expected = shape().series(tree(), sx);
  const Series got = Taylor_ode(tree(), root(tree()), u, kOrder);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_TRUE(same_interval(got[k], expected[k])) << "coefficient " << k;
  }

  const domain box = box_of({{"x", interval(0.5, 1)}});
  const std::vector<double> point = Taylor(tree(), root(tree()), box, kOrder);
  ASSERT_EQ(point.size(), static_cast<std::size_t>(kOrder) + 1);
  EXPECT_EQ(point[0], shape().point_value(0.5));
  EXPECT_TRUE(same_doubles(as_expression().taylor_f(box, kOrder), point));
}

TEST_P(DeepTreeLinearDerivative, Derivative) {
  arbre_derive.clear();
  const int r = Derive_de_Arbre(tree(), root(tree()), "x");
  EXPECT_EQ(r, root(arbre_derive));
  EXPECT_EQ(Arbre2Chaine(arbre_derive, r), shape().derivative);
  EXPECT_EQ(as_expression().derive("x").text, shape().derivative);
}

// Chains whose every level has a copying rule give derivatives whose size is
// quadratic in the depth: differentiated here at a depth where that stays small.
TEST(DeepTreesQuadratic, DerivativeOfCopyingChains) {
  constexpr int kShallow = 300;
  Builder sines;
  int at = sines.variable("x");
  for (int i = 0; i < kShallow; ++i) at = sines.unary('S', at);
  expression sine_chain;
  sine_chain.tree = sines.nodes;
  // Level k contributes the factor cos(sin^(k-1)(x)); the innermost factor is
  // the derivative of x, 1, which simplification drops.
  std::string expected = "cos(x)";
  std::string inner = "x";
  for (int k = 1; k < kShallow; ++k) {
    inner = "sin(" + inner + ")";
    expected = "(" + expected + ")*(cos(" + inner + "))";
  }
  EXPECT_EQ(sine_chain.derive("x").text, expected);

  expression powers("x" + repeated("^2", kShallow));
  const domain one = box_of({{"x", interval(1)}});
  // d/dx x^(2^n) at 1 is 2^n: every factor of the derivative is exact there.
  EXPECT_TRUE(same_interval(powers.derive("x").Evalue(one), interval(std::ldexp(1.0, kShallow))));
}

TEST_P(DeepTreeLinearDerivative, CentredForm) {
  const domain box = box_of({{"x", interval(1, 3)}});
  expression e = as_expression();
  const interval slope = e.derive("x").Evalue(box);
  const interval expected = shape().enclosure(interval(2)) + (interval(1, 3) - interval(2)) * slope;
  EXPECT_TRUE(same_interval(e.forme_centre(box), expected));
  if (std::string(GetParam().name) == "parsed_sum") {
    // The parts are known exactly: 2n at the centre, slope n.
    EXPECT_TRUE(same_interval(e.forme_centre(box), interval(kDepth, 3.0 * kDepth)));
  }
}

TEST_P(DeepTree, SimplificationLeavesChainsWithoutNeutralOperands) {
  expression e = as_expression();
  e.Simplify();
  EXPECT_EQ(e.tree.size(), tree().size());
  EXPECT_EQ(e.text, shape().printed);
}

// Chains where every level is rewritten, highest position first; each takes
// time close to linear in the number of records.
TEST(DeepTreesSimplify, ChainsRewrittenAtEveryLevel) {
  struct Case {
    const char* name;
    std::vector<Node> tree;
    std::string simplified;
  };
  std::vector<Case> cases;
  {
    Builder b;  // -(... -(-(x+0)+0) ...+0)
    int at = b.variable("x");
    for (int i = 0; i < kDepth; ++i) at = b.unary('N', b.binary('+', at, b.constant(0)));
    cases.push_back(
        {"negated sums with 0", b.nodes, repeated("(-(", kDepth) + "x" + repeated("))", kDepth)});
  }
  {
    Builder b;  // 1*(1*(...*(1*x)))
    int at = b.variable("x");
    for (int i = 0; i < kDepth; ++i) at = b.binary('*', b.constant(1), at);
    cases.push_back({"products by 1 leaning right", b.nodes, "x"});
  }
  {
    Builder b;  // -(-(...-(0)))
    int at = b.constant(0);
    for (int i = 0; i < kDepth; ++i) at = b.unary('N', at);
    cases.push_back({"negations of 0", b.nodes, "0"});
  }
  cases.push_back({"parsed products by 1", expression("x" + repeated("*1", kDepth)).tree, "x"});
  cases.push_back({"parsed powers of 1", expression("x" + repeated("^1", kDepth)).tree, "x"});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    expression e;
    e.tree = c.tree;
    e.Simplify();
    EXPECT_EQ(e.tree.size(), c.tree.size());
    EXPECT_EQ(e.text, c.simplified);
  }
}

// Chains of neutral and absorbing operands, leaning either way, with shared and
// malformed links now and then: whole simplification leaves exactly the records
// that one rewrite per scan, repeated, leaves. Such chains rewrite every record
// once per level below it, unreachable records included.
TEST(DeepTreesSimplify, ChainsMatchRepeatedSingleRewrites) {
  std::mt19937 rng(8111);
  std::uniform_int_distribution<int> pick(0, 13);
  for (int trial = 0; trial < 1500; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    Builder b;
    int at = trial % 3 == 0 ? b.constant(0) : b.variable("x");
    const int levels = 5 + trial % 40;
    for (int level = 0; level < levels; ++level) {
      const int below = std::uniform_int_distribution<int>(0, at)(rng);
      switch (pick(rng)) {
        case 0:
          at = b.binary('*', at, b.constant(1));
          break;
        case 1:
          at = b.binary('*', b.constant(1), at);
          break;
        case 2:
          at = b.binary('+', at, b.constant(0));
          break;
        case 3:
          at = b.binary('+', b.constant(0), at);
          break;
        case 4:
          at = b.binary('-', at, b.constant(0));
          break;
        case 5:
          at = b.binary('P', at, b.constant(1));
          break;
        case 6:
          at = b.unary('N', at);
          break;
        case 7:
          at = b.binary('*', at, b.constant(0));
          break;
        case 8:
          at = b.binary('*', b.constant(0), at);
          break;
        case 9:
          at = b.binary('+', at, below);
          break;  // a shared operand
        case 10:
          at = b.unary('S', at);
          break;
        case 11:
          at = b.binary('*', below, at);
          break;
        case 12:
          at = b.binary('*', at, at + 1);
          break;  // links to itself: no operand
        default:
          at = b.binary('-', b.variable("y"), at);
          break;
      }
    }
    expression stepwise;
    stepwise.tree = b.nodes;
    const std::size_t size = b.nodes.size();
    std::size_t calls = 0;
    while (!stepwise.simplify()) ASSERT_LE(++calls, size * size);
    expression whole;
    whole.tree = b.nodes;
    whole.Simplify();
    ASSERT_TRUE(same_tree(whole.tree, stepwise.tree));
  }
}

// Where each line of text starts; every line ends with a line feed.
std::vector<std::size_t> line_starts(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    starts.push_back(at);
  }
  return starts;
}

std::string line(const std::string& text, const std::vector<std::size_t>& starts, std::size_t k) {
  return text.substr(starts[k], text.find('\n', starts[k]) - starts[k]);
}

TEST_P(DeepTreeExport, GraphvizAndLatex) {
  const std::filesystem::path dir = fresh_temp_dir();
  ASSERT_FALSE(dir.empty());
  expression e = as_expression();
  e.text = shape().printed;
  const std::size_t size = tree().size();

  const std::filesystem::path dot = dir / "deep.dot";
  e.ToDot(dot.c_str());
  const std::string graph = read_file(dot);
  const std::vector<std::size_t> graph_lines = line_starts(graph);
  // One statement per record, one edge per record but the root, in pre-order:
  // the root's edge to its left operand comes first.
  ASSERT_EQ(graph_lines.size(), 2 + size + (size - 1));
  EXPECT_EQ(line(graph, graph_lines, 1 + size),
            std::to_string(size - 1) + " -- " + std::to_string(tree().back().left) + ";");
  EXPECT_EQ(line(graph, graph_lines, graph_lines.size() - 1), "}");

  const std::filesystem::path tex = dir / "deep.tex";
  e.ToLatex(tex.c_str());
  const std::string document = read_file(tex);
  const std::vector<std::size_t> lines = line_starts(document);
  // Preamble and formula, an opening and a closing line per record, three
  // lines before the table, a row per record, the closing line.
  ASSERT_EQ(lines.size(), 2 + 2 * size + 3 + size + 1);
  EXPECT_EQ(line(document, lines, 1), "\\[" + shape().printed + "\\]");
  EXPECT_EQ(line(document, lines, 1 + 2 * size), "}");
  EXPECT_EQ(line(document, lines, 2 + 2 * size), " \\\\ ");
  EXPECT_EQ(line(document, lines, lines.size() - 1), " \\end{tabular} \\end{document}");
  if (std::string(GetParam().name) == "negations") {
    // Pre-order: every opening line before any closing one.
    const std::string drawing = repeated(" \\pstree{\\Tr{ $(-)$   }} { \n", kDepth) +
                                " \\pstree{\\Tr{ x}} { \n" + repeated("}\n", kDepth + 1);
    EXPECT_EQ(document.compare(lines[2], drawing.size(), drawing), 0);
  }

  // The free walkers write the same edges and drawing to the shared stream.
  const std::filesystem::path walked = dir / "walked.txt";
  arbre2.open(walked, std::ios::out | std::ios::trunc);
  Arbre2Dot(tree(), root(tree()));
  Arbre2Latex(tree(), root(tree()));
  arbre2.close();
  const std::size_t edges = graph_lines[1 + size];
  const std::size_t drawing_end = lines[2 + 2 * size];
  EXPECT_TRUE(read_file(walked) == graph.substr(edges, graph_lines.back() - edges) +
                                       document.substr(lines[2], drawing_end - lines[2]));
  std::filesystem::remove_all(dir);
}

std::string captured_parse_reports(const std::function<void()>& run) {
  testing::internal::CaptureStdout();
  run();
  return testing::internal::GetCapturedStdout();
}

// pow joins the operand's tree under one more power record each time, so the
// nesting grows by one per application. No text is read back, so the parser's
// fixed 200-entry stack is never in the way: every step is the formula it should
// be, printed with one more pair of parentheses, and nothing is reported.
TEST(AlgebraJoiningTrees, PowerAppliedAThousandTimesNestsWithoutAReport) {
  constexpr int kApplications = 1000;
  expression e("x");
  const std::string reports = captured_parse_reports([&] {
    for (int i = 1; i <= kApplications; ++i) {
      const std::string wrapped = "(" + e.text + ")^(2)";
      e = e.pow(2);
      ASSERT_EQ(e.text, wrapped) << "application " << i;
    }
  });
  EXPECT_EQ(reports, "");
  EXPECT_EQ(e.tree.size(), 2u * kApplications + 1);
  EXPECT_EQ(e.variables, std::set<std::string>{"x"});
  // x^(2^1000) is 1 at x = -1 and x = 1, and 0 at x = 0.
  for (const double at : {-1.0, 0.0, 1.0}) {
    SCOPED_TRACE(at);
    EXPECT_TRUE(
        same_interval(e.Evalue(box_of({{"x", interval(at)}})), interval(at == 0.0 ? 0.0 : 1.0)));
  }
}

// Each operator+ copies the whole sum again, so n of them cost time quadratic in
// n by construction; the sum leans left and prints without parentheses.
TEST(AlgebraJoiningTrees, SumsBuiltByOperatorPlus) {
  constexpr int kTerms = 400;
  const expression x("x");
  expression sum("x");
  const std::string reports = captured_parse_reports([&] {
    for (int i = 1; i < kTerms; ++i) sum = sum + x;
  });
  EXPECT_EQ(reports, "");
  EXPECT_EQ(sum.text, "x" + repeated("+x", kTerms - 1));
  EXPECT_EQ(sum.tree.size(), 2u * kTerms - 1);
  EXPECT_TRUE(same_interval(sum.Evalue(box_of({{"x", interval(1)}})), interval(kTerms)));
}

// A product prints both operands in parentheses, so a product built by
// operator* nests one level deeper each time, past the parser's stack limit;
// joined trees never read that text back, so nothing is reported and the
// product is exact: x^400.
TEST(AlgebraJoiningTrees, ProductsBuiltByOperatorTimesNestWithoutAReport) {
  constexpr int kFactors = 400;
  expression x("x");
  expression product("x");
  const std::string reports = captured_parse_reports([&] {
    for (int i = 1; i < kFactors; ++i) {
      const std::string wrapped = "(" + product.text + ")*(x)";
      product = product * x;
      ASSERT_EQ(product.text, wrapped) << "factor " << i + 1;
    }
  });
  EXPECT_EQ(reports, "");
  EXPECT_EQ(product.tree.size(), 2u * kFactors - 1);
  // Powers of 2 and of -1 are exact in doubles: 2^400 and (-1)^400 = 1.
  EXPECT_TRUE(same_interval(product.Evalue(box_of({{"x", interval(2.0)}})),
                            interval(std::ldexp(1.0, kFactors))));
  EXPECT_TRUE(same_interval(product.Evalue(box_of({{"x", interval(-1.0)}})), interval(1.0)));
}

// The tree of a parsed text has one record per operator, function, variable and
// constant: doubling the text doubles the tree, whatever the mix of tokens.
TEST(ParseSize, TreeGrowsInProportionToTheTokens) {
  struct Case {
    const char* unit;  // repeated, then closed with "x"
    std::size_t records_per_unit;
  };
  const Case cases[] = {
      {"x+", 2},
      {"sin(x)*y2-", 5},
      {"(((x)))/", 2},
      {"-2.5e-3^", 3},
      {"exp(ln(sqrt(abcdefghijklmnopqrstuvwxyz)))*", 5},
  };
  constexpr int kUnits = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    for (int units : {kUnits, 2 * kUnits}) {
      const expression e(repeated(c.unit, units) + "x");
      EXPECT_EQ(e.tree.size(), c.records_per_unit * units + 1);
      EXPECT_EQ(arbre_de_node.size(), e.tree.size());
      EXPECT_LE(e.tree.capacity(), 2 * e.tree.size());
    }
  }
}

}  // namespace
