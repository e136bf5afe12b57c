#include "expression/latex.h"

#include <cstring>
#include <sstream>

#include "expression/export_file.h"
#include "expression/expression.h"
#include "expression/node_kinds.h"

namespace {

// Children always sit below their parent in the trees the system builds, so
// following only such links cannot loop on a malformed tree.
bool is_child(const std::vector<Node>& tree, int parent, int child) {
  return child >= 0 && child < parent && child < static_cast<int>(tree.size());
}

// The default stream format (six significant digits, as "%g"), whatever
// precision the output stream was given by earlier use.
std::string number_text(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

void write_opening(std::ostream& out, const Node& node) {
  out << " \\pstree{\\Tr{ ";
  const auto info = kind_info(node.type);
  if (!info) {
    out << node.type << " ";
  } else {
    switch (info->kind) {
      case Kind::Variable:
        // name is a fixed array; never read past it even without a terminator.
        out.write(node.name, static_cast<std::streamsize>(strnlen(node.name, sizeof node.name)));
        break;
      case Kind::Constant:
        out << number_text(node.value);
        break;
      case Kind::Partial:
        out << "$\\partial_{" << node.symbol << " }$   ";
        break;
      case Kind::Sum:
      case Kind::Difference:
      case Kind::Product:
      case Kind::Quotient:
      case Kind::Power:
      case Kind::Negation:
      case Kind::Sine:
      case Kind::Cosine:
      case Kind::Tangent:
      case Kind::Arctangent:
      case Kind::Exponential:
      case Kind::Logarithm:
      case Kind::SquareRoot:
      case Kind::Square:
      case Kind::HypCosine:
      case Kind::HypSine:
        out << info->latex_label;
        break;
    }
  }
  out << "}} { \n";
}

void write_row(std::ostream& out, std::size_t position, const Node& node) {
  const auto kind = kind_of(node.type);
  out << position << '&' << node.type << '&' << node.left << '&' << node.right << '&';
  if (kind == Kind::Variable || kind == Kind::Partial) out << node.symbol;
  out << '&';
  if (kind == Kind::Constant) out << number_text(node.value);
  out << "\\\\ \\hline\n";
}

}  // namespace

void write_latex_drawing(std::ostream& out, const std::vector<Node>& tree, int i) {
  if (i < 0 || i >= static_cast<int>(tree.size())) return;
  // A node is visited twice: once to open it and push its operands, once more
  // (close set) after both operands are drawn, to write its closing line.
  struct Step {
    int node;
    bool close;
  };
  std::vector<Step> stack{{i, false}};
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    if (step.close) {
      // Flushed after every closing line, so a drawing cut short still leaves
      // every finished subtree in the file.
      out << "}\n" << std::flush;
      continue;
    }
    const Node& node = tree[step.node];
    write_opening(out, node);
    stack.push_back({step.node, true});
    // Right pushed first so that the left operand is drawn first.
    if (is_child(tree, step.node, node.right)) stack.push_back({node.right, false});
    if (is_child(tree, step.node, node.left)) stack.push_back({node.left, false});
  }
}

void write_latex(std::ostream& out, const std::string& text, const std::vector<Node>& tree) {
  out << " \\documentclass[a4paper,11pt]{article} \\usepackage[french]{babel} "
         "\\usepackage[T1]{fontenc} \\usepackage[latin1]{inputenc} \\usepackage{theorem} "
         "\\usepackage{amsfonts} \\usepackage{pst-all} \\begin{document} "
         "\\psset{levelsep=20pt,nodesep=2pt,linecolor=green}\n";
  out << "\\[" << text << "\\]\n";
  write_latex_drawing(out, tree, static_cast<int>(tree.size()) - 1);
  out << " \\\\ \n";
  out << " \\begin{tabular}{|l|l|l|l|l|l|}\n";
  out << " \\hline\n";
  for (std::size_t position = 0; position < tree.size(); ++position) {
    write_row(out, position, tree[position]);
  }
  out << " \\end{tabular} \\end{document}\n";
}

void Arbre2Latex(std::vector<Node> tree, int i) {
  write_latex_drawing(arbre2, tree, i);
}

void expression::ToLatex(const char* file) {
  if (!open_export_file(file)) return;
  write_latex(arbre2, text, tree);
  arbre2.close();
}
