/*
 * Parses the three formulas of a two-dimensional problem and checks them before they are stored.
 * load_plane_problem passes each text through check_formula first. For mu and then nu, it builds
 * an unscaled plane_density and records its order. It then quarters the unit square to prove the
 * density bounded and not negative, proves it defined, and encloses its total mass. Finally it
 * proves the cost defined on the 4-cube. The first fault skips every later check and is returned
 * as a message.
 */
#include "otbounds/plane/plane_problem.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "domain/detail/eval.h"
#include "domain/domain.h"
#include "expression/detail/tree.h"
#include "expression/node_kinds.h"
#include "otbounds/plane/plane_density.h"
#include "otbounds/problem/quoted_text.h"
#include "otbounds/problem/transport_problem.h"
#include "otbounds/proofs/definition_check.h"
#include "otbounds/proofs/general_number.h"

using namespace domain_detail;
using namespace expression_detail;

namespace otbounds {

namespace {

// A density is proved bounded and not negative on squares down to side 2^-kDepth.
constexpr int kDepth = 9;
// The cost is proved defined on pieces of the 4-cube down to side 2^-kCostDepth.
constexpr int kCostDepth = 4;
// The total mass is summed over this many squares per side, then over more when
// the width is not yet reached.
constexpr int kMassSides[] = {64, 256};

// True when the subtree at root holds a variable or a partial-derivative symbol.
bool holds_names(const std::vector<Node>& tree, int root) {
  // This is a depth-first walk with an explicit stack; an index that fails is_index ends its
  // branch.
  std::vector<int> pending{root};
  while (!pending.empty()) {
    const int i = pending.back();
    pending.pop_back();
    if (!is_index(tree, i)) continue;
    const char t = tree[static_cast<std::size_t>(i)].type;
    if (t == code(Kind::Variable) || t == code(Kind::Partial)) return true;
    // Arity decides the operands pushed: one pushes the left only, two pushes both, and zero
    // pushes none.
    const int arity = arity_of(t);
    if (arity >= 1) pending.push_back(operand(tree, i, Side::Left));
    if (arity == 2) pending.push_back(operand(tree, i, Side::Right));
  }
  return false;
}

// Evaluation reads an exponent's enclosure while the derivative rules take it as
// a constant: the two agree only for whole constant exponents.
bool whole_exponents(const std::vector<Node>& tree) {
  const domain nothing;
  for (int i = 0; i < static_cast<int>(tree.size()); ++i) {
    if (tree[static_cast<std::size_t>(i)].type != code(Kind::Power)) continue;
    const int e = operand(tree, i, Side::Right);
    // An exponent that holds a name cannot be constant, so it fails without being evaluated.
    if (holds_names(tree, e)) return false;
    const interval v = eval_subtree(tree, e, nothing);
    // The exponent must evaluate to a single whole number of magnitude at most 1e9: for example, 2
    // passes, while 0.5 or a non-point enclosure fails.
    if (!v.isPoint() || v.inf() != std::trunc(v.inf()) || std::fabs(v.inf()) > 1e9) return false;
  }
  return true;
}

std::string check_formula(const std::string& option, const std::string& text,
                          const std::set<std::string>& allowed, const std::string& allowed_text,
                          expression& out) {
  if (!parse_completely(text, out)) {
    return option + ": " + quoted(text) + " is not a formula of the expression language";
  }
  // parse_completely leaves only records under the root, so every record counts.
  for (const Node& n : out.tree) {
    // A variable outside the allowed set is refused, and the message lists the permitted names.
    if (n.type == code(Kind::Variable) && allowed.count(n.symbol) == 0) {
      return option + ": " + quoted(text) + " uses the variable " + n.symbol + "; only " +
             allowed_text + " may appear";
    }
    if (n.type == code(Kind::Partial)) {
      return option + ": " + quoted(text) + " holds a partial-derivative symbol";
    }
  }
  // Exponents are checked only after every name has passed.
  if (!whole_exponents(out.tree)) {
    return option + ": " + quoted(text) + " has an exponent that is not a whole constant";
  }
  return std::string();
}

// Quarters the square until the density's enclosure on every piece is bounded and
// not below 0, or a piece of the smallest side still fails.
std::string check_density(const std::string& option, const std::array<std::string, 2>& vars,
                          const expression& f, const plane_density& density) {
  // A piece is the rectangle [a1, b1] x [a2, b2] together with its quartering depth; the whole
  // square is at depth 0.
  struct piece {
    double a1, b1, a2, b2;
    int depth;
  };
  std::vector<piece> pending{{0.0, 1.0, 0.0, 1.0, 0}};
  // Every popped piece spends one evaluation from this budget, so a density that needs too much
  // splitting ends with a message.
  long budget = check_budget(f.tree);
  while (!pending.empty()) {
    const piece p = pending.back();
    pending.pop_back();
    if (budget-- <= 0) {
      return option + ": the density " + quoted(f.text) +
             " is too large to be checked within the budget of evaluations";
    }
    const interval v = density.range(p.a1, p.b1, p.a2, p.b2);
    const std::string where = vars[0] + " in [" + general_number(p.a1, 6) + ", " +
                              general_number(p.b1, 6) + "], " + vars[1] + " in [" +
                              general_number(p.a2, 6) + ", " + general_number(p.b2, 6) + "]";
    // An empty enclosure means the density cannot be evaluated somewhere in the piece, and this is
    // reported at any depth.
    if (v.isEmpty()) {
      return option + ": the density " + quoted(f.text) + " cannot be evaluated for " + where;
    }
    const bool finite = std::isfinite(v.inf()) && std::isfinite(v.sup());
    // A piece with a finite enclosure that is not below 0 is proved and is not split.
    if (finite && v.inf() >= 0.0) continue;
    // Splitting cannot help a piece that lies wholly below 0, or one already at depth kDepth (side
    // 1/512). Either is reported, as unbounded when an end is infinite and as negative otherwise.
    if (v.sup() < 0.0 || p.depth == kDepth) {
      if (!finite) {
        return option + ": the density " + quoted(f.text) + " is not bounded for " + where;
      }
      return option + ": the enclosure of the density " + quoted(f.text) + " goes below 0: [" +
             general_number(v.inf(), 6) + ", " + general_number(v.sup(), 6) + "] for " + where;
    }
    // The four quarters are pushed with the lower-left one last, so it is checked next.
    const double m1 = p.a1 + (p.b1 - p.a1) / 2, m2 = p.a2 + (p.b2 - p.a2) / 2;
    pending.push_back({m1, p.b1, m2, p.b2, p.depth + 1});
    pending.push_back({p.a1, m1, m2, p.b2, p.depth + 1});
    pending.push_back({m1, p.b1, p.a2, m2, p.depth + 1});
    pending.push_back({p.a1, m1, p.a2, m2, p.depth + 1});
  }
  // The sign check does not prove definedness, so a separate proof runs on the square to the same
  // depth, with a fresh budget.
  const std::string undefined = prove_defined_on_cube(
      f.tree, {vars[0], vars[1]}, kDepth, check_budget(f.tree), certain_faults::like_others);
  if (!undefined.empty()) {
    return option + ": the density " + quoted(f.text) +
           " is not proved defined on the unit square: " + undefined;
  }
  return std::string();
}

// The mass of the squares of a side x side grid, rows summed first, then the rows.
interval grid_mass(const plane_density& density, int side) {
  interval total(0.0);
  for (int r = 0; r < side; ++r) {
    interval row(0.0);
    for (int s = 0; s < side; ++s) {
      // For side 64, cell (1, 2) is [1/64, 2/64] x [2/64, 3/64]. Because each side is a power of
      // two, these ends and the cell centres are exact, as moments requires.
      row += density.moments(r / double(side), (r + 1) / double(side), s / double(side),
                             (s + 1) / double(side), 0)[0][0];
    }
    // The rows are summed first and then added into the total.
    total += row;
  }
  return total;
}

std::string check_mass(const std::string& option, const expression& f, const plane_density& density,
                       bool normalise, interval& mass) {
  mass = interval::entire();
  for (const int side : kMassSides) {
    // Both grids enclose the same mass, so intersecting them keeps a valid enclosure. The 256-side
    // grid runs only when the 64-side result is still wider than kMassWidth.
    mass = mass.intersect(grid_mass(density, side));
    if (mass.width() <= kMassWidth) break;
  }
  // mass_fault receives normalise and delivers the verdict on the enclosure.
  return mass_fault(option, f.text, mass, normalise);
}

}  // namespace

std::string load_plane_problem(const plane_texts& texts, plane_problem& out, bool normalise) {
  std::string fault = check_formula("--mu", texts.mu, {"x1", "x2"}, "x1 and x2", out.mu);
  if (fault.empty()) fault = check_formula("--nu", texts.nu, {"y1", "y2"}, "y1 and y2", out.nu);
  if (fault.empty()) {
    fault = check_formula("--cost", texts.cost, {"x1", "x2", "y1", "y2"}, "x1, x2, y1 and y2",
                          out.cost);
  }
  // Each side bundles one density's option, variable names and pointers into out, so the loop
  // fills either the mu fields or the nu fields.
  struct side {
    const char* option;
    std::array<std::string, 2> vars;
    expression* f;
    interval* mass;
    int* order;
  };
  for (const side& s : {side{"--mu", {"x1", "x2"}, &out.mu, &out.mu_mass, &out.mu_order},
                        side{"--nu", {"y1", "y2"}, &out.nu, &out.nu_mass, &out.nu_order}}) {
    if (!fault.empty()) break;
    // The density is built without a mass because its mass is not known yet; its order is recorded
    // even when a later check fails.
    const plane_density density(*s.f, s.vars);
    *s.order = density.order();
    fault = check_density(s.option, s.vars, *s.f, density);
    if (fault.empty()) fault = check_mass(s.option, *s.f, density, normalise, *s.mass);
  }
  if (fault.empty()) {
    // The cost is proved on pieces of the 4-cube down to side 1/16.
    const std::string undefined =
        prove_defined_on_cube(out.cost.tree, plane_cost_variables(), kCostDepth,
                              check_budget(out.cost.tree), certain_faults::like_others);
    if (!undefined.empty()) {
      fault = "--cost: " + quoted(texts.cost) +
              " is not proved defined and bounded on the 4-cube: " + undefined;
    }
  }
  // Unless the load succeeds with normalise, both masses are reset to exactly 1, which overwrites
  // whatever check_mass stored.
  if (fault.empty() && normalise) {
    out.normalised = true;
  } else {
    out.mu_mass = interval(1.0);
    out.nu_mass = interval(1.0);
  }
  return fault;
}

}  // namespace otbounds
