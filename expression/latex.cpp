#include "expression/detail/latex.h"

#include <cstring>
#include <sstream>

#include "expression/detail/export_file.h"
#include "expression/detail/globals.h"
#include "expression/detail/tree.h"
#include "expression/expression.h"
#include "expression/node_kinds.h"

using namespace expression_detail;

namespace {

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

namespace {

// Opens a record's drawing when the walk enters it and closes it when the walk
// leaves it, its operands' drawings in between.
class Drawer : public TreeVisitor {
 public:
  Drawer(std::ostream& out, const std::vector<Node>& tree) : out_(out), tree_(tree) {}

  void enter(int i) { write_opening(out_, tree_[i]); }

  // Flushed after every closing line, so a drawing cut short still leaves every
  // finished subtree in the file.
  void leave(int /*i*/) { out_ << "}\n" << std::flush; }

 private:
  std::ostream& out_;
  const std::vector<Node>& tree_;
};

}  // namespace

void expression_detail::write_latex_drawing(std::ostream& out, const std::vector<Node>& tree,
                                            int i) {
  Drawer drawer(out, tree);
  TreeWalk().run(tree, i, drawer);
}

void expression_detail::write_latex(std::ostream& out, const std::string& text,
                                    const std::vector<Node>& tree) {
  out << " \\documentclass[a4paper,11pt]{article} \\usepackage[french]{babel} "
         "\\usepackage[T1]{fontenc} \\usepackage[latin1]{inputenc} \\usepackage{theorem} "
         "\\usepackage{amsfonts} \\usepackage{pst-all} \\begin{document} "
         "\\psset{levelsep=20pt,nodesep=2pt,linecolor=green}\n";
  out << "\\[" << text << "\\]\n";
  write_latex_drawing(out, tree, root_of(tree));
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
