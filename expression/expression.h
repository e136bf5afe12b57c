// Expressions: text, variable set and flat tree, with the process-wide state of
// the scanner, parser and tree builders. This header declares every public name
// of the expression subsystem (parsing, printing, simplification,
// differentiation, algebra, substitution, Graphviz and LaTeX exports).
#ifndef EXPRESSION_EXPRESSION_H
#define EXPRESSION_EXPRESSION_H

#include <set>
#include <string>
#include <vector>

#include "expression/node.h"
#include "expression/node_kinds.h"
#include "interval/interval.h"

class domain;
class taylor;

class expression {
 public:
  std::string text;
  std::set<std::string> variables;
  std::vector<Node> tree;

  // Empty text, no variables, no nodes; no parse takes place.
  expression();
  // Parses text (with ";" appended) and computes the variable set. A text that does
  // not parse leaves the nodes recognised before the error and the parser's
  // "ERREUR: " line on standard output.
  expression(std::string text);

  // Rebuilds tree from text through the scanner and parser.
  void creation_arbre_de_node();
  // variables = the variable names under the root (empty for an empty tree).
  void variables_eq();
  // text = the printed form of the tree (empty for an empty tree).
  void ArbreToChaine();

  // At most one rewrite; false when a node was rewritten, true when none applies.
  bool simplify();
  // Rewrites until nothing applies, then rebuilds text.
  void Simplify();

  // The derivative with respect to var (simplified, printed, variables empty).
  // This expression is not changed.
  expression derive(std::string var);

  expression operator+(expression other);
  expression operator-(expression other);
  expression operator*(expression other);
  expression pow(int n);
  // Renames the variable old_name to new_name.
  expression substitute(std::string new_name, std::string old_name);
  // Replaces the variable name by the constant value.
  expression substitute(double value, std::string name);
  // Replaces partial_name by 1 and every other partial-derivative symbol by 0.
  expression substitue_partial(std::string name);

  // Graphviz and LaTeX exports; a file that cannot be opened gets nothing.
  void ToDot(const char* file);
  void ToLatex(const char* file);

  // Natural interval enclosure over box (defined in the domain subsystem).
  interval Evalue(const domain& box);
  // Centred-form enclosure over box.
  interval forme_centre(const domain& box);
  // Taylor coefficients in doubles along the all-ones direction from the box's
  // lower corner.
  std::vector<double> taylor_f(const domain& box, int order);
  // Interval Taylor coefficients of the expression composed with the series u.
  std::vector<interval> taylor_ode(taylor u, int order);
};

// How the last parse ended. The printed lines ("ERREUR: ..." and the echoed
// characters) stay as they are; this lets a caller tell the cases apart.
enum class parse_status { accepted, syntax_error, stack_exhausted };
struct parse_outcome {
  parse_status status = parse_status::accepted;
  bool skipped_characters = false;  // characters outside the language were echoed and skipped
  bool clean() const { return status == parse_status::accepted && !skipped_characters; }
};
// Outcome of the most recent parse in this process (expression(text) or
// creation_arbre_de_node()); accepted and clean before the first parse.
parse_outcome last_parse_outcome();

// Variable names of the subtree rooted at i.
std::set<std::string> variables2eq(std::vector<Node> tree, int i);
// Printed text of the subtree rooted at i.
std::string Arbre2Chaine(std::vector<Node> tree, int i);
// Appends a copy of the subtree rooted at i to arbre_derive; returns its root.
int Copie_de_Arbre(std::vector<Node> tree, int i);
// Appends the derivative of the subtree rooted at i to arbre_derive; returns its root.
int Derive_de_Arbre(std::vector<Node> tree, int i, std::string var);
// Writes the Graphviz edge statements of the subtree rooted at i to arbre2.
void Arbre2Dot(std::vector<Node> tree, int i);
// Writes the pstricks drawing of the subtree rooted at i to arbre2.
void Arbre2Latex(std::vector<Node> tree, int i);

#endif
