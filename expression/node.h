// The record of a flat expression tree: a tree is a std::vector<Node> whose nodes
// name their children by index (-1 = none), children before parents, root last.
#ifndef EXPRESSION_NODE_H
#define EXPRESSION_NODE_H

#include <string>

class Node {
 public:
  char type;      // kind code (see node_kinds.h); 0 for a default node
  char name[20];  // NUL-terminated identifier of a V node, cut to 19 characters
  // Of an r node: where the constant as written lies from value, the double the
  // scanner read (the nearest one). 0: value is the constant exactly; +1: the
  // constant lies above value, below the next double up; -1: below value, above
  // the next double down. Evaluations that enclose read the constant so.
  signed char rounding;
  int number;          // index of the node in the vector that holds it
  int left;            // first child, or -1
  int right;           // second child, or -1
  int reserved;        // always -1
  double value;        // the constant of an r node
  std::string symbol;  // variable of a V node or of a p node

  // type 0, links -1, empty name and symbol, number 0, value 0, rounding 0.
  Node();

  // One Graphviz node statement for this record ("3 [label=\"x\"] ; \n"), or the
  // empty string for a kind without a label. Changes nothing.
  std::string ToDot() const;
};

#endif
