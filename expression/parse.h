// Where the scanner's echoed characters and the parser's messages go, and the
// pieces that join the generated scanner and grammar. Every parse runs through
// the public yyparse(), which records the outcome last_parse_outcome() reports.
#ifndef EXPRESSION_PARSE_H
#define EXPRESSION_PARSE_H

#include <cstddef>
#include <string>

#include "expression/expression.h"

// Writes characters the scanner skipped to the parse's output (standard output,
// or the text held back by expression_held_back) and notes that the running parse
// skipped characters.
void parse_echo(const char* bytes, std::size_t count);

// expression(text) exactly, records and outcome included, except that what the
// parse prints (echoed characters, the "ERREUR: " line) is appended to printed
// instead of being written to standard output.
expression expression_held_back(std::string text, std::string& printed);

// The generated grammar (bison, prefix grammar_) and the two functions it calls:
// the token source, which hands the grammar a token's kind code, and the message
// hook, which prints through yyerror.
int grammar_parse();
int grammar_lex();
void grammar_error(const char* message);

#endif
