#include "otbounds/plane/separable_method.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interval/detail/decimal_rounding.h"
#include "otbounds/methods/lp_export.h"
#include "otbounds/methods/method_selection.h"
#include "otbounds/methods/phase_clock.h"
#include "otbounds/proofs/general_number.h"

namespace otbounds {

// Why the sum encloses the cost. Let mu = mu1 x mu2 and nu = nu1 x nu2 (the
// normalised factors) and c = c1(x1, y1) + c2(x2, y2). A coupling pi of mu and
// nu has as its (x1, y1) margin a coupling pi1 of mu1 and nu1, and likewise pi2,
// so int c dpi = int c1 dpi1 + int c2 dpi2 >= T1 + T2, the optimal costs of the
// axes; and if g1, g2 are optimal couplings of the axes, g1 x g2 (coordinates
// reordered) is a coupling of mu and nu costing T1 + T2. So the cost is T1 + T2,
// and the sum of enclosures of T1 and T2 encloses it. A density whose mass is 1
// is the product of its factors each divided by its own mass, whatever constant
// the text puts in front, so each axis's problem divides its factors by their
// enclosed masses.

namespace {

// The text of a constant that no double holds, read back to the same enclosure:
// the shortest decimal that gives the constant's double, when the number it
// writes lies on the same side of that double as the constant did. Every
// evaluation then encloses the constant between the same two doubles, so the
// rewritten problem's enclosures hold for the constant as first written. Nothing
// when the shortest text lies on the other side.
std::optional<std::string> rounded_constant(const Node& node) {
  if (!(node.value > 0.0) || !std::isfinite(node.value)) return std::nullopt;
  char text[40];
  const char* end = std::to_chars(text, text + sizeof text, node.value).ptr;
  const std::string_view shortest(text, static_cast<std::size_t>(end - text));
  if (interval_detail::decimal_rounding(shortest, node.value) != node.rounding) {
    return std::nullopt;
  }
  return std::string(shortest);
}

// The text of the subtree at i in the one-dimensional variables: from_x becomes
// x and from_y becomes y. Every constant a double holds is written with 17
// digits, which read back to the same double, and every other one as
// rounded_constant writes it; nothing when the subtree has another variable, a
// partial-derivative symbol, or a constant whose enclosure would not survive the
// rewrite.
std::optional<std::string> axis_text(const std::vector<Node>& tree, int i,
                                     const std::string& from_x, const std::string& from_y) {
  const Node& node = tree[static_cast<std::size_t>(i)];
  const std::optional<KindInfo> info = kind_info(node.type);
  if (!info) return std::nullopt;
  switch (info->kind) {
    case Kind::Constant: {
      if (node.rounding != 0) return rounded_constant(node);
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", node.value);
      return node.value < 0 ? "(" + std::string(text) + ")" : std::string(text);
    }
    case Kind::Variable:
      if (node.symbol == from_x) return std::string("x");
      if (node.symbol == from_y) return std::string("y");
      return std::nullopt;
    case Kind::Partial:
      return std::nullopt;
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
      break;
  }
  const std::optional<std::string> left = axis_text(tree, node.left, from_x, from_y);
  if (!left) return std::nullopt;
  if (info->arity == 1) return info->open + *left + info->close;
  const std::optional<std::string> right = axis_text(tree, node.right, from_x, from_y);
  if (!right) return std::nullopt;
  return info->open + *left + info->middle + *right + info->close;
}

bool is(const Node& node, Kind kind) {
  return node.type == code(kind);
}

// The terms of a sum and difference, each with whether it is subtracted.
void terms(const std::vector<Node>& tree, int i, bool negative,
           std::vector<std::pair<int, bool>>& out) {
  const Node& node = tree[static_cast<std::size_t>(i)];
  if (is(node, Kind::Sum) || is(node, Kind::Difference)) {
    terms(tree, node.left, negative, out);
    terms(tree, node.right, is(node, Kind::Difference) ? !negative : negative, out);
    return;
  }
  if (is(node, Kind::Negation)) {
    terms(tree, node.left, !negative, out);
    return;
  }
  out.emplace_back(i, negative);
}

// A factor of a density: the subtree at `at`, or exp of it when `exponential`,
// and whether it divides.
struct factor_ref {
  int at;
  bool divides;
  bool exponential;
};

// The factors of a product and quotient. exp of a sum in both variables is the
// product of the exps of its terms (a subtracted term divides), so exp(x1 + x2)
// splits as exp(x1) exp(x2) do.
void factors(const std::vector<Node>& tree, int i, bool divides, std::vector<factor_ref>& out) {
  const Node& node = tree[static_cast<std::size_t>(i)];
  if (is(node, Kind::Product) || is(node, Kind::Quotient)) {
    factors(tree, node.left, divides, out);
    factors(tree, node.right, is(node, Kind::Quotient) ? !divides : divides, out);
    return;
  }
  if (is(node, Kind::Exponential) && variables2eq(tree, node.left).size() > 1) {
    std::vector<std::pair<int, bool>> exponent;
    terms(tree, node.left, false, exponent);
    for (const auto& [term, negative] : exponent) {
      out.push_back({term, negative ? !divides : divides, true});
    }
    return;
  }
  out.push_back({i, divides, false});
}

// The factors of a density in each of its two variables, as texts in x (mu) or
// y (nu).
bool split_density(const expression& density, const std::array<std::string, 2>& names, bool nu,
                   std::array<std::string, 2>& out) {
  if (density.tree.empty()) return false;
  std::vector<factor_ref> list;
  factors(density.tree, static_cast<int>(density.tree.size()) - 1, false, list);
  out = {"", ""};
  for (const factor_ref& f : list) {
    const std::set<std::string> vars = variables2eq(density.tree, f.at);
    if (vars.size() > 1) return false;
    // A constant factor is dropped: each axis's problem divides its factor by
    // the factor's mass, which takes every constant out.
    if (vars.empty()) continue;
    const std::size_t axis = *vars.begin() == names[0] ? 0 : 1;
    const std::optional<std::string> text = nu ? axis_text(density.tree, f.at, "", names[axis])
                                               : axis_text(density.tree, f.at, names[axis], "");
    if (!text) return false;
    std::string& factor = out[axis];
    if (factor.empty() && f.divides) factor = "1";
    factor += (factor.empty() ? "("
               : f.divides    ? "/("
                              : "*(") +
              (f.exponential ? "exp(" + *text + ")" : *text) + ")";
  }
  for (std::string& factor : out) {
    if (factor.empty()) factor = "1";
  }
  return true;
}

}  // namespace

bool split_separable(const plane_problem& problem, separable_split& out) {
  std::array<std::string, 2> mu, nu;
  if (!split_density(problem.mu, {"x1", "x2"}, false, mu)) return false;
  if (!split_density(problem.nu, {"y1", "y2"}, true, nu)) return false;
  if (problem.cost.tree.empty()) return false;
  std::vector<std::pair<int, bool>> list;
  terms(problem.cost.tree, static_cast<int>(problem.cost.tree.size()) - 1, false, list);
  std::array<std::string, 2> cost;
  const std::array<std::pair<std::string, std::string>, 2> names{
      std::pair<std::string, std::string>{"x1", "y1"}, {"x2", "y2"}};
  for (const auto& [i, negative] : list) {
    const std::set<std::string> vars = variables2eq(problem.cost.tree, i);
    std::size_t axis = 0;
    for (const std::string& v : vars) {
      if (v == "x2" || v == "y2") axis = 1;
    }
    for (const std::string& v : vars) {
      if (v != names[axis].first && v != names[axis].second) return false;
    }
    const std::optional<std::string> text =
        axis_text(problem.cost.tree, i, names[axis].first, names[axis].second);
    if (!text) return false;
    cost[axis] += (negative ? "-(" : cost[axis].empty() ? "(" : "+(") + *text + ")";
  }
  for (std::string& term : cost) {
    if (term.empty()) term = "0";
  }
  for (std::size_t a = 0; a < 2; ++a) out[a] = {mu[a], nu[a], cost[a]};
  return true;
}

bool plane_separable_bounds(const separable_split& split, double tol, progress_meter& progress,
                            transport_bounds& out) {
  out = transport_bounds();
  out.method = "separable";
  interval sum(0.0);
  std::string notes;
  std::string stops;  // the notes of the axes that stopped above tol / 4
  int resolution = 0;
  for (std::size_t a = 0; a < 2; ++a) {
    transport_problem axis;
    if (!load_problem(split[a], axis, true).empty()) return false;
    phase_clock clock(out.phases);
    const method_decision decision =
        decide_method(axis, {nullptr, 300, tol / 4, false}, clock, progress);
    if (decision.method == nullptr) return false;
    lp_outcome lp;
    const transport_bounds b = run_decided(decision, axis, "", lp, progress);
    if (!std::isfinite(b.value.inf()) || !std::isfinite(b.value.sup())) return false;
    out.phases.insert(out.phases.end(), b.phases.begin(), b.phases.end());
    for (phase_time& p : out.phases) {
      if (p.name.rfind("axis ", 0) != 0) p.name = "axis " + std::to_string(a + 1) + ": " + p.name;
    }
    sum += b.value;
    resolution = std::max(resolution, b.resolution);
    notes += (a == 0 ? "axis 1 (" : "; axis 2 (") + split[a].mu + " to " + split[a].nu + ", cost " +
             split[a].cost + "): " + b.method;
    if (!(b.value.width() <= tol / 4)) {
      stops += (stops.empty() ? " axis " : ", axis ") + std::to_string(a + 1) + " (" + b.note + ")";
    }
  }
  out.value = sum;
  out.resolution = resolution;
  out.note = "the sum of the axes' one-dimensional enclosures, " + notes;
  // An axis that stopped above its share of the width says why in its own note.
  if (!(sum.width() <= tol)) {
    out.note += "; the width " + general_number(tol, 3) + " was not reached:" + stops;
  }
  return true;
}

}  // namespace otbounds
