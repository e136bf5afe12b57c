#include "otbounds/problem/transport_problem.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "domain/detail/eval.h"
#include "domain/domain.h"
#include "expression/detail/parse.h"
#include "expression/detail/tree.h"
#include "otbounds/problem/decimal_text.h"
#include "otbounds/problem/density_integral.h"
#include "otbounds/problem/quoted_text.h"
#include "otbounds/proofs/bounded.h"
#include "otbounds/proofs/cost_rewriting.h"
#include "otbounds/proofs/definition_check.h"
#include "otbounds/proofs/general_number.h"

using namespace domain_detail;
using namespace expression_detail;

namespace otbounds {

namespace {

// Pieces of [0, 1] used at most to prove that a density is bounded and not
// negative: bisection stops at width 2^-kDepth.
constexpr int kDepth = 14;
// The cost is proved defined on pieces of the square down to side 2^-kCostDepth.
constexpr int kCostDepth = 7;
// Records evaluated at most by one check (a piece evaluates the whole tree), so
// that a long text is refused in seconds rather than checked for minutes.
constexpr double kCheckRecords = 4e7;
// Records evaluated at most while the total mass is refined (a few seconds).
constexpr double kMassRecords = 1e8;
// Pieces of [0, 1] at most for the total mass.
constexpr double kMassPieces = 1 << 16;
// Cells of [0, 1] whose masses are summed pairwise for a narrow total.
constexpr int kMassCells = 256;

// Positions reachable from root through operand links, each once, in no
// particular order.
std::vector<int> reachable(const std::vector<Node>& tree, int root) {
  struct Collector : TreeVisitor {
    std::vector<int> seen;
    std::vector<bool> visited;
    void enter(int i) {
      if (visited[i]) return;
      visited[i] = true;
      seen.push_back(i);
    }
  } collector;
  collector.visited.assign(tree.size(), false);
  TreeWalk().run(tree, root, collector);
  return collector.seen;
}

std::string bracket(const interval& v) {
  if (v.isEmpty()) return "the empty set";
  std::ostringstream s;
  s.precision(6);
  s << "[" << v.inf() << ", " << v.sup() << "]";
  return s.str();
}

// An enclosure printed with enough digits to show its width, still enclosing.
std::string fine_bracket(const interval& v) {
  if (v.isEmpty()) return "the empty set";
  return decimal_bracket(v, digits_for(v.inf(), v.sup()));
}

// Every variable name under the root, exponents and partial-derivative symbols
// included (the variable set of an expression leaves out exponents).
std::set<std::string> all_names(const std::vector<Node>& tree, int root, bool& has_partial) {
  std::set<std::string> names;
  has_partial = false;
  for (int i : reachable(tree, root)) {
    if (tree[i].type == code(Kind::Variable)) names.insert(tree[i].symbol);
    if (tree[i].type == code(Kind::Partial)) has_partial = true;
  }
  return names;
}

// Evaluation uses the upper bound of an exponent's enclosure, truncated, while the
// derivative rules treat the exponent as a constant: the two agree only for whole
// constant exponents, which is what the certified methods rely on.
bool whole_exponents(const std::vector<Node>& tree) {
  const domain nothing;
  for (int i : reachable(tree, root_of(tree))) {
    if (tree[i].type != code(Kind::Power)) continue;
    const int e = operand(tree, i, Side::Right);
    bool partial = false;
    if (!all_names(tree, e, partial).empty() || partial) return false;
    const interval v = eval_subtree(tree, e, nothing);
    if (!v.isPoint() || v.inf() != std::trunc(v.inf()) || std::fabs(v.inf()) > 1e9) return false;
  }
  return true;
}

std::string check_formula(const std::string& option, const std::string& text,
                          const std::set<std::string>& allowed, const std::string& allowed_text,
                          expression& out) {
  const std::string unparsed = formula_fault(text, out);
  if (!unparsed.empty()) return option + ": " + unparsed;
  bool partial = false;
  for (const std::string& name : all_names(out.tree, root_of(out.tree), partial)) {
    if (allowed.count(name) == 0) {
      return option + ": " + quoted(text) + " uses the variable " + cut(name) + "; only " +
             allowed_text + " may appear";
    }
  }
  if (partial) return option + ": " + quoted(text) + " holds a partial-derivative symbol";
  if (!whole_exponents(out.tree)) {
    return option + ": " + quoted(text) + " has an exponent that is not a whole constant";
  }
  return std::string();
}

// Bisects [0, 1] until the density's enclosure on every piece is bounded and not
// below 0, or a piece of the smallest width still fails.
std::string check_density(const std::string& option, const std::string& var, const expression& f,
                          const density_integral& integral) {
  struct piece {
    double a, b;
    int depth;
  };
  std::vector<piece> pending{{0.0, 1.0, 0}};
  long budget = check_budget(f.tree);
  while (!pending.empty()) {
    const piece p = pending.back();
    pending.pop_back();
    if (budget-- <= 0) {
      return option + ": the density " + quoted(f.text) +
             " is too large to be checked within the budget of evaluations";
    }
    const interval v = integral.range(p.a, p.b);
    const std::string where =
        var + " in [" + general_number(p.a, 6) + ", " + general_number(p.b, 6) + "]";
    if (!bounded(v)) {
      // 0/0 or sqrt(-1) is undefined rather than unbounded: say which operation.
      const interval side(p.a, p.b);
      bool certain = false;
      const std::string fault = definition_fault(f.tree, {var}, {side}, &certain);
      if (certain) {
        return option + ": the density " + quoted(f.text) + " is undefined for " + where + ": " +
               fault;
      }
    }
    if (v.isEmpty()) {
      return option + ": the density " + quoted(f.text) + " cannot be evaluated for " + where;
    }
    const bool finite = bounded(v);
    if (finite && v.inf() >= 0.0) continue;
    if (v.sup() < 0.0 || p.depth == kDepth) {
      if (!finite) {
        return option + ": the density " + quoted(f.text) + " is not bounded for " + where;
      }
      return option + ": the enclosure of the density " + quoted(f.text) +
             " goes below 0: " + bracket(v) + " for " + where;
    }
    const double m = p.a + (p.b - p.a) / 2;
    pending.push_back({m, p.b, p.depth + 1});
    pending.push_back({p.a, m, p.depth + 1});
  }
  const definition_region side = var == "x" ? definition_region::x_side : definition_region::y_side;
  bool certain = false;
  const std::string undefined = prove_defined(f.tree, side, kDepth, check_budget(f.tree), &certain);
  if (!undefined.empty()) {
    return option + ": the density " + quoted(f.text) +
           (certain ? " is undefined on [0, 1]: " : " is not proved defined on [0, 1]: ") +
           undefined;
  }
  return std::string();
}

// Encloses the mass of cells first .. last - 1 of kMassCells equal cells of [0, 1],
// summed pairwise.
interval pairwise_mass(const density_integral& integral, int first, int last) {
  if (last - first == 1) {
    return integral.mass(first / static_cast<double>(kMassCells),
                         (first + 1) / static_cast<double>(kMassCells), 1e-15, 16);
  }
  const int middle = first + (last - first) / 2;
  return pairwise_mass(integral, first, middle) + pairwise_mass(integral, middle, last);
}

// Encloses the total mass of a checked density to a width of at most kMassWidth,
// within a budget of evaluations; the message of the fault, or the empty string
// with mass set. The mass must contain 1 unless the density is to be normalised.
std::string check_mass(const std::string& option, const expression& f,
                       const density_integral& integral, bool normalise, interval& mass,
                       int& order) {
  order = integral.order();
  // Pieces the budget of evaluations allows (each piece evaluates f and its
  // derivatives about twice).
  const double budget =
      std::clamp(kMassRecords / (2.0 * static_cast<double>(integral.records())), 16.0, kMassPieces);
  // Smooth densities reach a width near the rounding floor within 4096 pieces;
  // others get more pieces, aiming at the accepted width only, since far below it
  // the rounding of many pieces would add up.
  mass = integral.mass(0.0, 1.0, 1e-15, static_cast<int>(std::min(budget, 4096.0)));
  if (normalise && budget >= 2.0 * 4096.0) {
    // The running sum above rounds outward once per piece; cells summed pairwise
    // round about log2(cells) times. Both enclose the mass, so their intersection
    // does, and a narrow mass keeps the division by it (--normalise) from widening
    // every later enclosure (so only --normalise needs it).
    mass = mass.intersect(pairwise_mass(integral, 0, kMassCells));
  }
  if (!(mass.width() <= kMassWidth) && budget > 4096.0) {
    mass = mass.intersect(integral.mass(0.0, 1.0, kMassWidth / 2, static_cast<int>(budget)));
  }
  return mass_fault(option, f.text, mass, normalise);
}

std::string check_cost(const std::string& text, const expression& cost, interval& range) {
  bool certain = false;
  const std::string fault = prove_defined(cost.tree, definition_region::square, kCostDepth,
                                          check_budget(cost.tree), &certain, &range);
  if (fault.empty()) return fault;
  return "--cost: " + quoted(text) +
         (certain ? " is undefined on the unit square: "
                  : " is not proved defined and bounded on the unit square: ") +
         fault;
}

}  // namespace

bool parse_completely(const std::string& text, expression& out) {
  std::string printed;
  out = expression_held_back(text, printed);
  const parse_outcome outcome = last_parse_outcome();
  if (outcome.status != parse_status::accepted) return false;
  // Blanks between tokens are skipped like any character outside the language,
  // and a formula may be written with them; anything else skipped is a fault.
  // After an accepted parse, printed holds only the skipped characters.
  if (outcome.skipped_characters) {
    for (char c : printed) {
      if (!std::isspace(static_cast<unsigned char>(c))) return false;
    }
  }
  return !out.tree.empty() && reachable(out.tree, root_of(out.tree)).size() == out.tree.size();
}

std::string formula_fault(const std::string& text, expression& out) {
  if (parse_completely(text, out)) return std::string();
  if (last_parse_outcome().status == parse_status::stack_exhausted) {
    // The grammar's stack has a fixed size: deep nesting is refused by the
    // parser, whatever the formula would mean.
    return quoted(text) + " is nested deeper than the parser's fixed stack of 200 entries allows";
  }
  return quoted(text) + " is not a formula of the expression language";
}

std::string load_problem(const problem_texts& texts, transport_problem& out, bool normalise) {
  std::string fault = check_formula("--mu", texts.mu, {"x"}, "x", out.mu);
  if (fault.empty()) fault = check_formula("--nu", texts.nu, {"y"}, "y", out.nu);
  if (fault.empty()) fault = check_formula("--cost", texts.cost, {"x", "y"}, "x and y", out.cost);
  // Each density's derivatives are built once, for both of its checks.
  for (const auto& [option, var, f, mass, order] :
       {std::tuple{"--mu", "x", &out.mu, &out.mu_mass, &out.mu_order},
        std::tuple{"--nu", "y", &out.nu, &out.nu_mass, &out.nu_order}}) {
    if (!fault.empty()) break;
    const density_integral integral(*f, var);
    fault = check_density(option, var, *f, integral);
    if (fault.empty()) fault = check_mass(option, *f, integral, normalise, *mass, *order);
  }
  interval range;
  if (fault.empty()) fault = check_cost(texts.cost, out.cost, range);
  out.cost_exponent = 0;
  if (fault.empty()) {
    // The proof bounded every value: scale the cost down when that bound is so
    // large that sums of costs could overflow.
    const double size = std::max(std::fabs(range.inf()), std::fabs(range.sup()));
    int exponent = 0;
    std::frexp(size, &exponent);
    if (exponent > kLargestCostExponent) {
      out.cost_exponent = exponent - kLargestCostExponent;
      const std::string given = out.cost.text;
      out.cost = scaled_down(out.cost, out.cost_exponent);
      out.cost.text = given;
    }
  }
  if (fault.empty() && normalise) {
    out.normalised = true;
  } else {
    out.mu_mass = interval(1.0);
    out.nu_mass = interval(1.0);
  }
  return fault;
}

std::string mass_fault(const std::string& option, const std::string& text, const interval& mass,
                       bool normalise) {
  if (!(mass.width() <= kMassWidth)) {
    return option + ": the total mass of the density " + quoted(text) +
           " cannot be enclosed to a width of 1e-9 (reached " + fine_bracket(mass) + ")";
  }
  if (!normalise && !interval(1.0).subset(mass)) {
    return option + ": the total mass of the density " + quoted(text) + " is enclosed in " +
           fine_bracket(mass) + ", which does not contain 1 (--normalise divides by it)";
  }
  if (normalise && !(mass.inf() > 0.0)) {
    return option + ": the total mass of the density " + quoted(text) + " is enclosed in " +
           fine_bracket(mass) + ", which is not above 0";
  }
  return std::string();
}

long check_budget(const std::vector<Node>& tree) {
  return static_cast<long>(std::max(64.0, kCheckRecords / static_cast<double>(tree.size() + 1)));
}

}  // namespace otbounds
