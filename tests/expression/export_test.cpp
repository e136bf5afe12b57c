// Graphviz and LaTeX exports, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "expression/detail/dot.h"
#include "expression/detail/globals.h"
#include "expression/detail/latex.h"
#include "expression/expression.h"
#include "tests/support/export_cases.h"
#include "tests/support/node_builder.h"

using namespace expression_detail;

namespace {

// Every LaTeX export starts with these exact bytes, up to and including the psset line. The
// expected files below are built as this preamble, then the formula between \[ and \], the pstree
// drawing, kTableHead, one row per record, and kEnd.
const std::string kPreamble =
    " \\documentclass[a4paper,11pt]{article} \\usepackage[french]{babel} "
    "\\usepackage[T1]{fontenc} \\usepackage[latin1]{inputenc} \\usepackage{theorem} "
    "\\usepackage{amsfonts} \\usepackage{pst-all} \\begin{document} "
    "\\psset{levelsep=20pt,nodesep=2pt,linecolor=green}\n";
const std::string kTableHead =
    " \\\\ \n"
    " \\begin{tabular}{|l|l|l|l|l|l|}\n"
    " \\hline\n";
// This closes both the table and the document. An empty expression therefore exports as kPreamble,
// "\[\]", kTableHead and kEnd, with no drawing and no rows.
const std::string kEnd = " \\end{tabular} \\end{document}\n";

// Each test gets its own fresh temporary folder, which TearDown removes, so files written by one
// test are never read by another.
class ExportTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fresh_temp_dir();
    // If no folder could be made, the test stops here, and TearDown then skips the removal because
    // dir_ is empty.
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  // This writes the export to stem.dot inside the test folder and returns the file's bytes.
  // Comparisons use a different stem for each side so that one file does not overwrite the other.
  std::string dot_of(expression e, const std::string& stem) {
    const auto path = dir_ / (stem + ".dot");
    e.ToDot(path.c_str());
    return read_file(path);
  }
  // This does the same as dot_of for the LaTeX export, using the .tex extension.
  std::string latex_of(expression e, const std::string& stem) {
    const auto path = dir_ / (stem + ".tex");
    e.ToLatex(path.c_str());
    return read_file(path);
  }
  std::filesystem::path dir_;
};

// This looks up each expected case by name in export_cases. The found flag makes a missing or
// renamed shared case fail instead of passing silently.
TEST_F(ExportTest, DotFilesOfTheSharedCases) {
  struct Expected {
    std::string name;
    std::string dot;
  };
  // The expected DOT texts list one statement per record in index order, then the edges in
  // pre-order from the root, which is the last record. In docs_example, both edges of 9 come
  // first, then those of 2, then 8, 6 and 5.
  const std::vector<Expected> expected = {
      {"sum",
       "graph G {\n"
       "0 [label=\"x\"] ; \n"
       "1 [label=\"1\"] ; \n"
       "2 [label=\"+\"] ; \n"
       "2 -- 0;\n"
       "2 -- 1;\n"
       "}\n"},
      // The power is joined to its base and to its exponent.
      {"docs_example",
       "graph G {\n"
       "0 [label=\"3\"] ; \n"
       "1 [label=\"2\"] ; \n"
       "2 [label=\"/\"] ; \n"
       "3 [label=\"y\"] ; \n"
       "4 [label=\"2\"] ; \n"
       "5 [label=\"power\"] ; \n"
       "6 [label=\"-\"] ; \n"
       "7 [label=\"1\"] ; \n"
       "8 [label=\"+\"] ; \n"
       "9 [label=\"*\"] ; \n"
       "9 -- 2;\n9 -- 8;\n2 -- 0;\n2 -- 1;\n8 -- 6;\n8 -- 7;\n6 -- 5;\n5 -- 3;\n5 -- 4;\n"
       "}\n"},
      {"empty", "graph G {\n}\n"},
      {"constants",
       "graph G {\n"
       "0 [label=\"0.1\"] ; \n"
       "1 [label=\"3\"] ; \n"
       "2 [label=\"*\"] ; \n"
       "3 [label=\"1e-07\"] ; \n"
       "4 [label=\"+\"] ; \n"
       "4 -- 2;\n4 -- 3;\n2 -- 0;\n2 -- 1;\n"
       "}\n"},
      // Unreachable records keep their statements and get no edge.
      {"unreachable",
       "graph G {\n"
       "0 [label=\"x\"] ; \n"
       "1 [label=\"1\"] ; \n"
       "2 [label=\"x\"] ; \n"
       "}\n"},
      // No statement for the p records 1 and 3, but the edges name them.
      {"partials",
       "graph G {\n"
       "0 [label=\"x\"] ; \n"
       "2 [label=\"*\"] ; \n"
       "4 [label=\"+\"] ; \n"
       "4 -- 2;\n4 -- 3;\n2 -- 0;\n2 -- 1;\n"
       "}\n"},
      // The Graphviz label is the symbol, the new name.
      {"renamed",
       "graph G {\n"
       "0 [label=\"u\"] ; \n"
       "1 [label=\"1\"] ; \n"
       "2 [label=\"+\"] ; \n"
       "2 -- 0;\n2 -- 1;\n"
       "}\n"},
  };
  for (const auto& want : expected) {
    SCOPED_TRACE(want.name);
    bool found = false;
    for (const auto& c : export_cases()) {
      if (c.name != want.name) continue;
      found = true;
      EXPECT_EQ(dot_of(c.expr, c.name), want.dot);
    }
    EXPECT_TRUE(found);
  }
}

// The number in each statement comes from make_node's second argument, here 12. A negation 'N'
// gets the same "-" label as subtraction; only its single edge tells the two apart.
TEST(NodeToDot, LabelOfEveryKind) {
  const std::vector<std::pair<char, std::string>> labels = {
      {'+', "+"},    {'-', "-"},   {'*', "*"},    {'/', "/"},      {'P', "power"}, {'N', "-"},
      {'S', "sin"},  {'C', "cos"}, {'T', "tan"},  {'A', "arctan"}, {'E', "exp"},   {'L', "ln"},
      {'R', "sqrt"}, {'2', "sqr"}, {'h', "cosh"}, {'i', "sinh"},
  };
  for (const auto& [code, label] : labels) {
    SCOPED_TRACE(std::string(1, code));
    EXPECT_EQ(make_node(code, 12).ToDot(), "12 [label=\"" + label + "\"] ; \n");
  }
  // Constants use default six-significant-digit formatting, so 1234567 prints as "1.23457e+06" and
  // 1e-7 as "1e-07".
  Node constant = make_node('r', 3);
  for (const auto& [value, text] : std::vector<std::pair<double, std::string>>{
           {0.1, "0.1"}, {3, "3"}, {1e-7, "1e-07"}, {1234567, "1.23457e+06"}, {-2, "-2"}}) {
    constant.value = value;
    EXPECT_EQ(constant.ToDot(), "3 [label=\"" + text + "\"] ; \n");
  }
  Node variable = make_node('V', 0);
  variable.symbol = "speed";
  EXPECT_EQ(variable.ToDot(), "0 [label=\"speed\"] ; \n");
  // Partial-derivative symbols, code 0 and the unknown code 'Q' produce no statement. This is why
  // the "partials" case has edges that name records 1 and 3 with no statement for them.
  Node partial = make_node('p', 4);
  partial.symbol = "x";
  EXPECT_EQ(partial.ToDot(), "");
  EXPECT_EQ(make_node(0, 5).ToDot(), "");
  EXPECT_EQ(make_node('Q', 5).ToDot(), "");
}

// Both the formula line and the table list x with its symbol and 1 with its value, while the
// drawing nests one pstree per operand inside the root's braces.
TEST_F(ExportTest, LatexDocumentOfSum) {
  EXPECT_EQ(latex_of(expression("x+1"), "sum"), kPreamble +
                                                    "\\[x+1\\]\n"
                                                    " \\pstree{\\Tr{ + }} { \n"
                                                    " \\pstree{\\Tr{ x}} { \n"
                                                    "}\n"
                                                    " \\pstree{\\Tr{ 1}} { \n"
                                                    "}\n"
                                                    "}\n" +
                                                    kTableHead +
                                                    "0&V&-1&-1&x&\\\\ \\hline\n"
                                                    "1&r&-1&-1&&1\\\\ \\hline\n"
                                                    "2&+&0&1&&\\\\ \\hline\n" +
                                                    kEnd);
}

TEST_F(ExportTest, LatexDocumentsOfEdgeTrees) {
  struct Case {
    std::string name;
    expression expr;
    std::string expected;
  };
  // Each case pairs an expression with its complete expected file, so any extra or missing byte
  // anywhere in the document fails the comparison.
  const std::vector<Case> cases = {
      {"empty", expression(), kPreamble + "\\[\\]\n" + kTableHead + kEnd},
      // The drawing shows the reachable tree, the table every record.
      {"unreachable", simplified_x_times_one(),
       kPreamble + "\\[x\\]\n \\pstree{\\Tr{ x}} { \n}\n" + kTableHead +
           "0&V&-1&-1&x&\\\\ \\hline\n1&r&-1&-1&&1\\\\ \\hline\n2&V&-1&-1&x&\\\\ \\hline\n" + kEnd},
      // The drawing keeps the old name characters; formula and table say u.
      {"renamed", renamed_variable(),
       kPreamble + "\\[u+1\\]\n" +
           " \\pstree{\\Tr{ + }} { \n \\pstree{\\Tr{ x}} { \n}\n \\pstree{\\Tr{ 1}} { \n}\n}\n" +
           kTableHead +
           "0&V&-1&-1&u&\\\\ \\hline\n1&r&-1&-1&&1\\\\ \\hline\n2&+&0&1&&\\\\ \\hline\n" + kEnd},
      // Raw type characters in the table; the symbol of p, the value of r.
      {"partials_and_power", expression("x*partial_y+2^x*partial_z"),
       kPreamble + "\\[x*partial_y+2^x*partial_z\\]\n" +
           " \\pstree{\\Tr{ + }} { \n"
           " \\pstree{\\Tr{ * }} { \n \\pstree{\\Tr{ x}} { \n}\n"
           " \\pstree{\\Tr{ $\\partial_{y }$   }} { \n}\n}\n"
           " \\pstree{\\Tr{ * }} { \n"
           " \\pstree{\\Tr{ $(.)^{(.)}$ }} { \n \\pstree{\\Tr{ 2}} { \n}\n"
           " \\pstree{\\Tr{ x}} { \n}\n}\n"
           " \\pstree{\\Tr{ $\\partial_{z }$   }} { \n}\n}\n}\n" +
           kTableHead +
           "0&V&-1&-1&x&\\\\ \\hline\n1&p&-1&-1&y&\\\\ \\hline\n2&*&0&1&&\\\\ \\hline\n"
           "3&r&-1&-1&&2\\\\ \\hline\n4&V&-1&-1&x&\\\\ \\hline\n5&P&3&4&&\\\\ \\hline\n"
           "6&p&-1&-1&z&\\\\ \\hline\n7&*&5&6&&\\\\ \\hline\n8&+&2&7&&\\\\ \\hline\n" +
           kEnd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(latex_of(c.expr, c.name), c.expected);
  }
}

// The trees that simplification and renaming leave behind export exactly like the
// hand-built ones of the shared cases.
TEST_F(ExportTest, SimplifiedAndRenamedExpressions) {
  // Simplifying x*1 must leave exactly the records of the hand-built reference, with the
  // unreachable ones included, so both exports match byte for byte.
  expression simplified("x*1");
  simplified.Simplify();
  EXPECT_EQ(dot_of(simplified, "simplified"), dot_of(simplified_x_times_one(), "simplified_ref"));
  EXPECT_EQ(latex_of(simplified, "simplified"),
            latex_of(simplified_x_times_one(), "simplified_ref"));
  // The renamed expression must export like renamed_variable. In that reference the DOT label and
  // the formula show u, while the LaTeX drawing keeps the old name characters.
  const expression renamed = expression("x+1").substitute("u", "x");
  EXPECT_EQ(dot_of(renamed, "renamed"), dot_of(renamed_variable(), "renamed_ref"));
  EXPECT_EQ(latex_of(renamed, "renamed"), latex_of(renamed_variable(), "renamed_ref"));
}

// Each label ends with its own run of trailing spaces; ln has two and sqr has three, for example,
// so the labels are compared exactly. An unknown code prints its raw character.
TEST(LatexDrawing, OpeningLineOfEveryKind) {
  const std::vector<std::pair<char, std::string>> labels = {
      {'+', "+ "},           {'-', "- "},
      {'*', "* "},           {'/', "/ "},
      {'P', "$(.)^{(.)}$ "}, {'C', "$\\cos$ "},
      {'S', "$\\sin$ "},     {'h', "$\\cosh$ "},
      {'i', "$\\sinh$ "},    {'T', "$\\tan$ "},
      {'A', "$\\arctan$ "},  {'E', "$\\exp$ "},
      {'L', "$\\ln$  "},     {'R', "$\\sqrt{(.})$ "},
      {'2', "$(.)^2$   "},   {'N', "$(-)$   "},
      {'Q', "Q "},
  };
  for (const auto& [code, label] : labels) {
    SCOPED_TRACE(std::string(1, code));
    std::ostringstream out;
    write_latex_drawing(out, {make_node(code, 0)}, 0);
    EXPECT_EQ(out.str(), " \\pstree{\\Tr{ " + label + "}} { \n}\n");
  }
  Node constant = make_node('r', 0);
  constant.value = 1e-7;
  Node partial = make_node('p', 0);
  partial.symbol = "t";
  Node variable = make_node('V', 0);
  variable.symbol = "a_long_name_beyond_nineteen";
  // The drawing of a variable reads the name characters, not the symbol. The 19 copied characters
  // plus 'X' at index 19 give "a_long_name_beyond_X", whereas the symbol would end in "nineteen".
  std::memcpy(variable.name, "a_long_name_beyond_", 19);  // 19 characters, no terminator
  variable.name[19] = 'X';
  for (const auto& [node, label] :
       std::vector<std::pair<Node, std::string>>{{constant, "1e-07"},
                                                 {partial, "$\\partial_{t }$   "},
                                                 {variable, "a_long_name_beyond_X"}}) {
    std::ostringstream out;
    write_latex_drawing(out, {node}, 0);
    EXPECT_EQ(out.str(), " \\pstree{\\Tr{ " + label + "}} { \n}\n");
  }
}

// The three paths cannot be opened as files: one has a missing parent folder and the other is the
// folder itself. Each export must create nothing and leave the folder empty, and a null path must
// not crash. After these calls the shared stream arbre2 is closed again, and a normal export still
// matches a fresh one.
TEST_F(ExportTest, UnopenableFileGetsNothingAndLaterExportsWork) {
  expression e("x+1");
  const auto missing_folder = dir_ / "no_such_folder" / "out";
  e.ToDot(missing_folder.c_str());
  e.ToLatex(missing_folder.c_str());
  e.ToDot(dir_.c_str());  // a folder cannot be opened as a file
  EXPECT_FALSE(std::filesystem::exists(missing_folder.parent_path()));
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  e.ToDot(nullptr);

  EXPECT_EQ(dot_of(e, "after"), dot_of(expression("x+1"), "reference"));
  EXPECT_FALSE(arbre2.is_open());
}

// The second export, an empty graph, must replace the longer first file completely, leaving none
// of its old tail behind.
TEST_F(ExportTest, ExistingFileIsTruncated) {
  const auto path = dir_ / "out.dot";
  expression("(3/2)*(-(y^2)+1)").ToDot(path.c_str());
  expression().ToDot(path.c_str());
  EXPECT_EQ(read_file(path), "graph G {\n}\n");
}

// Precision 15 is left on the shared stream, yet both exports still write 0.333333, so each export
// sets its own formatting. The stream is reset to 6, the standard default, at the end so later
// tests start from it.
TEST_F(ExportTest, NumbersIgnoreThePrecisionLeftOnTheSharedStream) {
  arbre2.precision(15);
  expression e("0.333333333*x");
  EXPECT_NE(dot_of(e, "third").find("0 [label=\"0.333333\"] ; \n"), std::string::npos);
  const std::string latex = latex_of(e, "third");
  EXPECT_NE(latex.find(" \\pstree{\\Tr{ 0.333333}} { \n"), std::string::npos);
  EXPECT_NE(latex.find("0&r&-1&-1&&0.333333\\\\ \\hline\n"), std::string::npos);
  arbre2.precision(6);
}

// In "(3/2)*(-(y^2)+1)" record 6 is the negation, 5 the power, and 3 and 4 are y and 2. Arbre2Dot
// writes only the edges of the subtree, with no header or statements, and writes nothing for root
// -1.
TEST_F(ExportTest, WalkersWriteSubtreesToTheSharedStream) {
  const expression e("(3/2)*(-(y^2)+1)");
  const auto path = dir_ / "walk.txt";
  // The walkers expect the caller to have opened arbre2 themselves.
  arbre2.open(path, std::ios::out | std::ios::trunc);
  ASSERT_TRUE(arbre2.is_open());
  Arbre2Dot(e.tree, 6);  // -(y^2)
  Arbre2Dot(e.tree, -1);
  Arbre2Latex(e.tree, 2);  // 3/2
  // The drawing is on disk when Arbre2Latex returns, before the stream is closed.
  EXPECT_EQ(read_file(path),
            "6 -- 5;\n5 -- 3;\n5 -- 4;\n"
            " \\pstree{\\Tr{ / }} { \n \\pstree{\\Tr{ 3}} { \n}\n \\pstree{\\Tr{ 2}} { \n}\n}\n");
  // Closing the stream matters because UnopenableFileGetsNothingAndLaterExportsWork expects arbre2
  // not to be open.
  arbre2.close();
}

// Links that are out of range, point to the node itself or above it, and a node
// of an unknown kind (a leaf: its links are never followed): nothing outside the
// vector is read, the walk ends, and only the links to records below their parent
// are drawn.
TEST(ExportWalkers, MalformedLinksAreAbsentOperands) {
  // Only links to an index from 0 up to, but not including, the node's own index count as
  // operands. Thus 5 keeps 3 and 4, 3 keeps only 2, 2 keeps only 1, 1 drops its self link, and the
  // unknown Q draws as a leaf.
  Node x = make_node('V', 0);
  x.symbol = "x";
  std::strcpy(x.name, "x");
  const std::vector<Node> tree = {
      x,
      make_node('N', 1, 1),      // points to itself
      make_node('+', 2, 1, 99),  // right out of range
      make_node('*', 3, -7, 2),  // left negative
      make_node('Q', 4, 3, 4),   // unknown kind; right points to itself
      make_node('-', 5, 3, 4),
  };
  std::ostringstream dot;
  // Every record except Q still gets its statement, including x at record 0, which no kept link
  // reaches.
  write_dot(dot, tree);
  EXPECT_EQ(dot.str(),
            "graph G {\n"
            "0 [label=\"x\"] ; \n1 [label=\"-\"] ; \n2 [label=\"+\"] ; \n3 [label=\"*\"] ; \n"
            "5 [label=\"-\"] ; \n"
            "5 -- 3;\n5 -- 4;\n3 -- 2;\n2 -- 1;\n"
            "}\n");
  std::ostringstream drawing;
  write_latex_drawing(drawing, tree, 5);
  EXPECT_EQ(drawing.str(),
            " \\pstree{\\Tr{ - }} { \n"
            " \\pstree{\\Tr{ * }} { \n"
            " \\pstree{\\Tr{ + }} { \n"
            " \\pstree{\\Tr{ $(-)$   }} { \n}\n}\n}\n"
            " \\pstree{\\Tr{ Q }} { \n}\n}\n");
  // Roots outside the vector, here 6 and -2, write nothing at all.
  std::ostringstream outside;
  write_dot_edges(outside, tree, 6);
  write_latex_drawing(outside, tree, -2);
  EXPECT_EQ(outside.str(), "");
}

// A chain of 100 000 negations: far deeper than the native stack would allow for
// a recursive walk; the output keeps the pre-order of the recursive definition.
TEST(ExportWalkers, DeepChainKeepsPreOrder) {
  // The root is the last record, and each negation links to the record just before it.
  constexpr int kDepth = 100000;
  std::vector<Node> tree;
  tree.reserve(kDepth);
  Node x = make_node('V', 0);
  x.symbol = "x";
  std::strcpy(x.name, "x");
  tree.push_back(x);
  for (int i = 1; i < kDepth; ++i) tree.push_back(make_node('N', i, i - 1));

  // The edges appear from the root downward, starting with "99999 -- 99998".
  std::ostringstream dot;
  write_dot_edges(dot, tree, kDepth - 1);
  std::string expected_dot;
  for (int i = kDepth - 1; i >= 1; --i) {
    expected_dot += std::to_string(i) + " -- " + std::to_string(i - 1) + ";\n";
  }
  EXPECT_EQ(dot.str(), expected_dot);

  // The drawing opens 99999 negations, then the x leaf, then writes 100000 closing braces.
  std::ostringstream drawing;
  write_latex_drawing(drawing, tree, kDepth - 1);
  std::string expected_drawing;
  for (int i = 1; i < kDepth; ++i) expected_drawing += " \\pstree{\\Tr{ $(-)$   }} { \n";
  expected_drawing += " \\pstree{\\Tr{ x}} { \n";
  for (int i = 0; i < kDepth; ++i) expected_drawing += "}\n";
  EXPECT_EQ(drawing.str(), expected_drawing);
}

}  // namespace
