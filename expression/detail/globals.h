// The process-wide state of the expression module: one parse, derivation or
// export at a time. Fixed names, global as the rest of the system knows them.
#ifndef EXPRESSION_DETAIL_GLOBALS_H
#define EXPRESSION_DETAIL_GLOBALS_H

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "expression/node.h"

// The records of the last parse (cleared before each one).
extern std::vector<Node> arbre_de_node;
// The variable names the last parse met.
extern std::set<std::string> liste_symboles;
// The data of the scanner's last token.
extern Node yylval;
// The records of the last derivation (cleared before each one).
extern std::vector<Node> arbre_derive;
// The output file of the Graphviz and LaTeX exports, open only during one.
extern std::fstream arbre2;
extern std::string chaine_temp;

#endif
