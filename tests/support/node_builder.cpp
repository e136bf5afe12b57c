/*
 * Fills Node records field by field; each helper starts from make_node and sets one more field.
 */
#include "tests/support/node_builder.h"

#include <cstring>

Node make_node(char type, int number, int left, int right) {
  Node node;
  node.type = type;
  node.number = number;
  node.left = left;
  node.right = right;
  return node;
}

Node constant_node(double value, int number) {
  Node node = make_node('r', number);
  node.value = value;
  return node;
}

Node symbol_node(char type, const std::string& symbol, int number) {
  Node node = make_node(type, number);
  node.symbol = symbol;
  return node;
}

Node variable_node(const std::string& symbol, int number, const char* name) {
  Node node = symbol_node('V', symbol, number);
  // At most sizeof name - 1 characters are copied, so the last byte keeps the default record's
  // value.
  std::strncpy(node.name, name, sizeof node.name - 1);
  return node;
}
