// The process-wide state of the expression module.
#include "expression/detail/globals.h"

std::vector<Node> arbre_de_node;
std::set<std::string> liste_symboles;
// The scanner's token data. The generated parser keeps only ints on its stack
// (its own grammar_lval), so the Node lives here.
Node yylval;
std::vector<Node> arbre_derive;
std::fstream arbre2;
std::string chaine_temp;
