// The LaTeX export of an expression: its text, its tree drawn with the pstricks
// tree macros and a table of its records, written to any stream without copying
// the tree. expression::ToLatex and Arbre2Latex are thin wrappers around these.
#ifndef EXPRESSION_DETAIL_LATEX_H
#define EXPRESSION_DETAIL_LATEX_H

#include <ostream>
#include <string>
#include <vector>

#include "expression/node.h"

namespace expression_detail {

// Writes the pstricks drawing of the subtree rooted at i: per node an opening
// line " \pstree{\Tr{ label}} { ", the drawings of its left then right operand,
// and a closing line "}". A variable is labelled with its name characters (so a
// renamed variable keeps its old identifier here), a constant with its value in
// the default stream format. The operands the kind has are drawn (none for a
// code outside the language); a link that is -1, out of range or not below its
// parent's index is an absent operand, so a malformed tree is never read outside
// the vector and never loops. Uses an explicit stack: any depth is fine. Writes
// nothing when i is not an index of tree.
void write_latex_drawing(std::ostream& out, const std::vector<Node>& tree, int i);

// Writes the whole document: the preamble line, "\[" text "\]", the drawing from
// the root (the last record), then a table with one row per record in vector
// order (unreachable ones included) and the closing line.
void write_latex(std::ostream& out, const std::string& text, const std::vector<Node>& tree);

}  // namespace expression_detail

#endif
