// The one table of node kinds. Printing, the Graphviz labels, the LaTeX drawing
// and every walker agree through it; code that must treat every kind switches on
// Kind without a default so that the compiler names a missing case.
#ifndef EXPRESSION_NODE_KINDS_H
#define EXPRESSION_NODE_KINDS_H

#include <array>
#include <optional>

enum class Kind : char {
  Sum = '+',
  Difference = '-',
  Product = '*',
  Quotient = '/',
  Power = 'P',
  Negation = 'N',
  Sine = 'S',
  Cosine = 'C',
  Tangent = 'T',
  Arctangent = 'A',
  Exponential = 'E',
  Logarithm = 'L',
  SquareRoot = 'R',
  Square = '2',
  HypCosine = 'h',
  HypSine = 'i',
  Constant = 'r',
  Variable = 'V',
  Partial = 'p',
};

struct KindInfo {
  Kind kind;
  int arity;  // 2: left and right; 1: left only; 0: leaf
  // Printed form: open + L + middle + R + close (binary), open + L + close (unary).
  // Leaves are printed from their own fields (value, symbol) and have empty pieces
  // except p, which prints open followed by its symbol.
  const char* open;
  const char* middle;
  const char* close;
  const char* dot_label;    // nullptr: no Graphviz node statement (label of r and V
                            // comes from the record)
  const char* latex_label;  // text between " \pstree{\Tr{ " and "}} { " (r, V and p
                            // build theirs from the record)
};

// The code character of a kind, as records store it.
constexpr char code(Kind k) {
  return static_cast<char>(k);
}

// The arity of every code (index: the code as unsigned char), read from the
// table of kinds; see arity_of.
extern const std::array<signed char, 256> kind_arities;

// The number of operands a record of this code has: 2 (left and right), 1 (left)
// or 0. A code outside the language has none: its shape is unknown, so no walk
// trusts its links. Inline: every walk asks it for every node.
inline int arity_of(char code) {
  return kind_arities[static_cast<unsigned char>(code)];
}

// The entry of a kind code, or nothing for a code outside the language.
std::optional<KindInfo> kind_info(char code);
// The kind of a code, or nothing for a code outside the language.
std::optional<Kind> kind_of(char code);

#endif
