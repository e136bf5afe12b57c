#include "expression/expression.h"

#include "expression/print.h"
#include "expression/scanner.h"
#include "expression/tree.h"

expression::expression() = default;

expression::expression(std::string source) : text(std::move(source)) {
  creation_arbre_de_node();
  variables_eq();
}

void expression::creation_arbre_de_node() {
  liste_symboles.clear();
  arbre_de_node.clear();
  const std::string input = text + ";";
  yy_scan_string(input.c_str());
  yyparse();
  // The parse may stop early; whatever input is left is of no further use, and
  // releasing the scan buffer here keeps nothing allocated between parses.
  yylex_destroy();
  tree = arbre_de_node;
}

void expression::variables_eq() {
  variables = tree_variables(tree, root_of(tree));
}

void expression::ArbreToChaine() {
  text = tree_text(tree, root_of(tree));
}
