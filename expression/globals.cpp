// The process-wide state of the expression module. yylval is defined by the
// generated parser.
#include "expression/expression.h"

std::vector<Node> arbre_de_node;
std::set<std::string> liste_symboles;
std::vector<Node> arbre_derive;
std::fstream arbre2;
std::string chaine_temp;
