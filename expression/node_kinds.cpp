#include "expression/node_kinds.h"

#include <array>

namespace {

// r and V take their Graphviz label and LaTeX label from the record (empty text
// here); p has no Graphviz node statement (nullptr) and builds its LaTeX label
// around its symbol.
constexpr std::array<KindInfo, 19> kTable{{
    {Kind::Sum, 2, "", "+", "", "+", "+ "},
    {Kind::Difference, 2, "(", ")-(", ")", "-", "- "},
    {Kind::Product, 2, "(", ")*(", ")", "*", "* "},
    {Kind::Quotient, 2, "(", ")/(", ")", "/", "/ "},
    {Kind::Power, 2, "(", ")^(", ")", "power", "$(.)^{(.)}$ "},
    {Kind::Negation, 1, "(-(", "", "))", "-", "$(-)$   "},
    {Kind::Sine, 1, "sin(", "", ")", "sin", "$\\sin$ "},
    {Kind::Cosine, 1, "cos(", "", ")", "cos", "$\\cos$ "},
    {Kind::Tangent, 1, "tan(", "", ")", "tan", "$\\tan$ "},
    {Kind::Arctangent, 1, "atan(", "", ")", "arctan", "$\\arctan$ "},
    {Kind::Exponential, 1, "exp(", "", ")", "exp", "$\\exp$ "},
    {Kind::Logarithm, 1, "ln(", "", ")", "ln", "$\\ln$  "},
    {Kind::SquareRoot, 1, "sqrt(", "", ")", "sqrt", "$\\sqrt{(.})$ "},
    {Kind::Square, 1, "sqr(", "", ")", "sqr", "$(.)^2$   "},
    {Kind::HypCosine, 1, "cosh(", "", ")", "cosh", "$\\cosh$ "},
    {Kind::HypSine, 1, "sinh(", "", ")", "sinh", "$\\sinh$ "},
    {Kind::Constant, 0, "", "", "", "", ""},
    {Kind::Variable, 0, "", "", "", "", ""},
    {Kind::Partial, 0, "partial_", "", "", nullptr, ""},
}};

// Position of each code's entry in kTable, or -1: walkers look kinds up per node,
// so the lookup is one index instead of a scan.
constexpr std::array<signed char, 256> kIndex = [] {
  std::array<signed char, 256> index{};
  index.fill(-1);
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    index[static_cast<unsigned char>(kTable[i].kind)] = static_cast<signed char>(i);
  }
  return index;
}();

}  // namespace

// Filled at compile time, so walks in static initialisers of other files can use it.
constinit const std::array<signed char, 256> kind_arities = [] {
  std::array<signed char, 256> arity{};
  for (const KindInfo& info : kTable) {
    arity[static_cast<unsigned char>(info.kind)] = static_cast<signed char>(info.arity);
  }
  return arity;
}();

std::optional<KindInfo> kind_info(char code) {
  const int i = kIndex[static_cast<unsigned char>(code)];
  if (i < 0) return std::nullopt;
  return kTable[i];
}

std::optional<Kind> kind_of(char code) {
  if (auto k = kind_info(code)) return k->kind;
  return std::nullopt;
}
