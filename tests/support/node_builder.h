// Records built by hand, for trees that the parser would not make (malformed
// links, unknown codes, shapes chosen record by record).
#ifndef TESTS_SUPPORT_NODE_BUILDER_H
#define TESTS_SUPPORT_NODE_BUILDER_H

#include <string>

#include "expression/node.h"

// A record of kind code type at position number with these links (-1: none);
// every other field as a default Node has it.
Node make_node(char type, int number, int left = -1, int right = -1);

// A constant record r holding value.
Node constant_node(double value, int number = 0);

// A record of kind code type (a V or p leaf, or any other kind) with this symbol
// and an empty name.
Node symbol_node(char type, const std::string& symbol, int number = 0);

// A variable record V with this symbol and name (cut to the 19 characters a
// record holds; empty by default, as a record built by hand may leave it).
Node variable_node(const std::string& symbol, int number = 0, const char* name = "");

#endif
