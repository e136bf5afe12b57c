// Where the scanner's echoed characters and the parser's messages go, and the
// pieces that join the generated scanner and grammar. Every parse runs through
// the public yyparse(), which records the outcome last_parse_outcome() reports.
#ifndef EXPRESSION_DETAIL_PARSE_H
#define EXPRESSION_DETAIL_PARSE_H

#include <array>
#include <cstddef>
#include <set>
#include <string>

#include "expression/expression.h"

namespace expression_detail {

// Writes characters the scanner skipped to the parse's output (standard output,
// or the text held back by expression_held_back) and notes that the running parse
// skipped characters.
void parse_echo(const char* bytes, std::size_t count);

// expression(text) exactly, records and outcome included, except that what the
// parse prints (echoed characters, the "ERREUR: " line) is appended to printed
// instead of being written to standard output.
expression expression_held_back(std::string text, std::string& printed);

// Adds names to a set, skipping the set's search for a name added a short time
// before: a text names a few variables many times, and a string comparison with
// the one earlier name in the same slot is much cheaper than the tree search.
// The set ends up exactly as after names.insert(name) for every name; it must
// not lose elements while the inserter is in use (slots point into it).
class name_inserter {
 public:
  explicit name_inserter(std::set<std::string>& names) : names_(&names) {}
  // Returns the set's element equal to name.
  const std::string& insert(const std::string& name);

 private:
  std::set<std::string>* names_;
  std::array<const std::string*, 64> recent_{};
};

// What the grammar tells about the records it builds, so that an accepted
// parse knows its variable set without reading its records again: a variable
// record (its name goes into liste_symboles), a partial-derivative record, and
// a power with the positions of its base and exponent.
void note_variable(const Node& record);
void note_partial(const Node& record);
void note_power(int base, int exponent);

// When the last parse was accepted and its records start at position 0 of
// arbre_de_node, sets names to the variable set of its tree (what variables_eq
// finds: the names of the V and p records, a power counting only its base) and
// returns true; otherwise returns false and leaves names alone. To be called
// right after the parse, before arbre_de_node or liste_symboles change.
bool last_parse_variables(std::set<std::string>& names);

// The record the running parse writes next, numbered by its position: a default
// record appended to arbre_de_node, or, in a parse_over_records, the next record
// of an earlier parse, reset to a default record.
Node& next_record();

// arbre_de_node.clear() followed by yyparse(), with the same result, except that
// the records of the earlier parse are overwritten in place instead of destroyed
// first and built again. arbre_de_node keeps its capacity.
int parse_over_records();

}  // namespace expression_detail

// The parser, as the rest of the system knows it: parses the text last given to
// yy_scan_string, appending records to arbre_de_node and names to liste_symboles
// (both cleared by the caller), and returns 0 (accepted), 1 (syntax error) or 2
// (stack exhausted). yyerror prints "ERREUR: " and the message on the parse's
// output.
int yyparse();
void yyerror(const char* message);

// The generated grammar (bison, prefix grammar_) and the two functions it calls:
// the token source, which hands the grammar a token's kind code, and the message
// hook, which prints through yyerror. Generated names stay where the generator
// puts them.
int grammar_parse();
int grammar_lex();
void grammar_error(const char* message);

#endif
