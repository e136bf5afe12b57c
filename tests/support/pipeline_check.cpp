#include "tests/support/pipeline_check.h"

#include <mpfi.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "domain/detail/compiled.h"
#include "domain/detail/eval.h"
#include "domain/domain.h"
#include "expression/detail/globals.h"
#include "expression/detail/parse.h"
#include "expression/detail/scanner.h"
#include "expression/expression.h"
#include "tests/support/mpfi_reference.h"

using namespace domain_detail;

namespace {

// Larger trees are still run through every stage but not compared with the
// reference, which recurses on the tree.
constexpr std::size_t kMaxCheckedNodes = 4000;
// Differentiation and the centred form cost a derivation per variable.
constexpr std::size_t kMaxDerivedVariables = 3;

std::string describe(const interval& x) {
  std::ostringstream os;
  os.precision(17);
  if (x.isEmpty()) return "empty";
  os << "[" << x.inf() << ", " << x.sup() << "]";
  return os.str();
}

std::string describe(mpfi_t ref) {
  std::ostringstream os;
  os.precision(17);
  os << "[" << mpfr_get_d(&ref->left, MPFR_RNDD) << ", " << mpfr_get_d(&ref->right, MPFR_RNDU)
     << "]";
  return os.str();
}

std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Every variable name under any node of the tree, exponents included.
std::set<std::string> all_symbols(const std::vector<Node>& t) {
  std::set<std::string> names;
  for (const Node& n : t) {
    if (n.type == 'V') names.insert(n.symbol);
  }
  return names;
}

bool subtree_has(const std::vector<Node>& t, int i, char type) {
  std::vector<int> todo{i};
  while (!todo.empty()) {
    const int k = todo.back();
    todo.pop_back();
    if (k < 0 || k >= static_cast<int>(t.size())) continue;
    if (t[k].type == type) return true;
    if (t[k].left < k) todo.push_back(t[k].left);
    if (t[k].right < k) todo.push_back(t[k].right);
  }
  return false;
}

// The parser's own verdict on text: 0 accepted, 1 syntax error, 2 its fixed
// stack exhausted.
int parser_verdict(const std::string& text) {
  arbre_de_node.clear();
  liste_symboles.clear();
  const std::string input = text + ";";
  yy_scan_string(input.c_str());
  const int status = yyparse();
  yylex_destroy();
  return status;
}

// True when some reachable sum has a sum or difference as its right operand.
bool has_right_nested_sum(const std::vector<Node>& t) {
  std::vector<int> todo{static_cast<int>(t.size()) - 1};
  while (!todo.empty()) {
    const int k = todo.back();
    todo.pop_back();
    if (k < 0 || k >= static_cast<int>(t.size())) continue;
    const Node& n = t[k];
    if (n.type == '+' && n.right >= 0 && n.right < k &&
        (t[n.right].type == '+' || t[n.right].type == '-')) {
      return true;
    }
    // Children sit below their parent; anything else is not followed.
    if (n.left < k) todo.push_back(n.left);
    if (n.right < k) todo.push_back(n.right);
  }
  return false;
}

struct Reachable {
  bool constant_exponents = true;  // no power reads a variable in its exponent
  bool negative_exponent = false;
  bool partial = false;  // a partial-derivative symbol is reached
};

Reachable inspect(const std::vector<Node>& t, const domain& box) {
  Reachable r;
  if (t.empty()) return r;
  std::vector<int> todo{static_cast<int>(t.size()) - 1};
  while (!todo.empty()) {
    const int k = todo.back();
    todo.pop_back();
    if (k < 0 || k >= static_cast<int>(t.size())) continue;
    const Node& n = t[k];
    if (n.type == 'p') r.partial = true;
    if (n.type == 'P' && n.right >= 0 && n.right < k) {
      if (subtree_has(t, n.right, 'V') || subtree_has(t, n.right, 'p')) {
        r.constant_exponents = false;
      } else {
        if (Eval(t, n.right, box).sup() < 0) r.negative_exponent = true;
      }
    }
    // Children sit below their parent; anything else is not followed.
    if (n.left < k) todo.push_back(n.left);
    if (n.right < k) todo.push_back(n.right);
  }
  return r;
}

// A box for the variables, chosen from the input's hash so that the fuzzer
// explores boxes too: negative, positive, straddling 0, points.
domain box_for(const std::set<std::string>& names, std::uint64_t seed) {
  static const double kEnds[] = {-3, -2, -1, -0.5, -0.125, 0, 0.1, 0.25, 0.5, 1, 1.5, 2, 3, 7};
  constexpr int kCount = sizeof kEnds / sizeof kEnds[0];
  std::mt19937_64 rng(seed);
  domain box;
  for (const std::string& v : names) {
    double a = kEnds[rng() % kCount], b = kEnds[rng() % kCount];
    if (a > b) std::swap(a, b);
    box.intervals[v] = interval(a, b);
  }
  return box;
}

std::vector<domain> sample_points(const domain& box, std::uint64_t seed) {
  std::mt19937_64 rng(seed ^ 0x9e3779b97f4a7c15ull);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<domain> points(4);
  for (const auto& [name, x] : box.intervals) {
    const double lo = x.inf(), hi = x.sup();
    const double values[4] = {lo, hi, 0.5 * lo + 0.5 * hi, lo + u(rng) * (hi - lo)};
    for (int k = 0; k < 4; ++k) {
      const double v = std::min(hi, std::max(lo, values[k]));
      points[k].intervals[name] = interval(v);
    }
  }
  return points;
}

// Checks that enclosure (computed by `what` over box) contains the value of tree
// at every sample point where that value is defined.
std::string check_contains(const char* what, const interval& enclosure,
                           const std::vector<Node>& tree, const std::vector<domain>& points,
                           std::string_view text) {
  for (const domain& p : points) {
    Mpfi ref;
    if (!mpfi_reference(tree, static_cast<int>(tree.size()) - 1, p, ref.v)) continue;
    if (misses_reference(enclosure, ref.v)) {
      std::ostringstream os;
      os << what << " " << describe(enclosure) << " misses the value " << describe(ref.v)
         << " of \"" << text << "\" at";
      for (const auto& [name, x] : p.intervals) os << " " << name << "=" << x.inf();
      return os.str();
    }
  }
  return "";
}

// The parse's own record of how it ended against the parser's return code.
std::string check_parse_outcome(const parse_outcome& outcome, int verdict) {
  const int recorded = outcome.status == parse_status::accepted       ? 0
                       : outcome.status == parse_status::syntax_error ? 1
                                                                      : 2;
  if (recorded == verdict) return "";
  return "last_parse_outcome says " + std::to_string(recorded) + ", the parser returned " +
         std::to_string(verdict);
}

bool same_bits(const interval& a, const interval& b) {
  if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
  return std::bit_cast<std::uint64_t>(a.inf()) == std::bit_cast<std::uint64_t>(b.inf()) &&
         std::bit_cast<std::uint64_t>(a.sup()) == std::bit_cast<std::uint64_t>(b.sup());
}

// The compiled evaluator promises the tree walk's enclosure bit for bit.
std::string check_compiled(const std::vector<Node>& tree, const domain& box) {
  const int root = static_cast<int>(tree.size()) - 1;
  const interval walked = eval_subtree(tree, root, box);
  const interval compiled = compiled_expression(tree, root)(box);
  if (same_bits(walked, compiled)) return "";
  return "compiled " + describe(compiled) + " differs from the tree walk " + describe(walked);
}

// e joined with itself by each algebra operator encloses, at every sample point,
// the operator applied to e's own value there (in MPFI): the joined tree must
// mean the operands' formula.
std::string check_algebra(expression& e, const std::vector<domain>& points, std::string_view text) {
  struct joined {
    const char* name;
    expression value;
    void (*reference)(mpfi_t out, mpfi_t a);
  };
  const joined joins[] = {
      {"e+e", e + e, [](mpfi_t out, mpfi_t a) { mpfi_add(out, a, a); }},
      {"e-e", e - e, [](mpfi_t out, mpfi_t a) { mpfi_sub(out, a, a); }},
      {"e*e", e * e, [](mpfi_t out, mpfi_t a) { mpfi_mul(out, a, a); }},
      {"e^2", e.pow(2), [](mpfi_t out, mpfi_t a) { mpfi_sqr(out, a); }},
  };
  for (const domain& p : points) {
    Mpfi value;
    if (!mpfi_reference(e.tree, static_cast<int>(e.tree.size()) - 1, p, value.v)) continue;
    for (const joined& j : joins) {
      Mpfi ref;
      j.reference(ref.v, value.v);
      expression copy = j.value;
      const interval got = copy.Evalue(p);
      if (misses_reference(got, ref.v)) {
        std::ostringstream os;
        os << j.name << " " << describe(got) << " misses " << describe(ref.v) << " for \"" << text
           << "\" at";
        for (const auto& [name, x] : p.intervals) os << " " << name << "=" << x.inf();
        return os.str();
      }
    }
  }
  return "";
}

// The integer power is correctly rounded outward (a cube within 3 doubles of
// that): at a point base b, power([b, b], n) is [b^n rounded down, b^n rounded
// up], checked with MPFR for every power with a constant whole exponent.
std::string check_powers(const std::vector<Node>& t, const std::vector<domain>& points) {
  for (int k = 0; k < static_cast<int>(t.size()); ++k) {
    const Node& n = t[k];
    if (n.type != 'P' || n.left < 0 || n.left >= k || n.right < 0 || n.right >= k) continue;
    if (subtree_has(t, n.right, 'V') || subtree_has(t, n.right, 'p')) continue;
    const interval e = Eval(t, n.right, domain());
    if (!e.isPoint() || e.inf() != std::trunc(e.inf()) || std::fabs(e.inf()) > 4096) continue;
    const int exponent = static_cast<int>(e.inf());
    for (const domain& p : points) {
      const interval base = Eval(t, n.left, p);
      if (!base.isPoint() || !std::isfinite(base.inf())) continue;
      const double b = base.inf();
      if (b == 0.0 && exponent < 0) continue;  // a pole: no value to round
      mpfr_t x, lo, hi;
      mpfr_inits2(256, x, lo, hi, static_cast<mpfr_ptr>(nullptr));
      mpfr_set_d(x, b, MPFR_RNDN);
      // Directed roundings compose: down to 256 bits, then down to a double.
      mpfr_pow_si(lo, x, exponent, MPFR_RNDD);
      mpfr_pow_si(hi, x, exponent, MPFR_RNDU);
      const interval want(mpfr_get_d(lo, MPFR_RNDD), mpfr_get_d(hi, MPFR_RNDU));
      mpfr_clears(x, lo, hi, static_cast<mpfr_ptr>(nullptr));
      const interval got = power(base, exponent);
      // A cube comes from two directed products: it holds the correctly rounded
      // bounds and lies within 3 doubles of them.
      const auto outward = [](double x, double toward) {
        for (int step = 0; step < 3; ++step) x = std::nextafter(x, toward);
        return x;
      };
      const bool right = exponent == 3 ? !got.isEmpty() && got.inf() <= want.inf() &&
                                             got.sup() >= want.sup() &&
                                             got.inf() >= outward(want.inf(), -INFINITY) &&
                                             got.sup() <= outward(want.sup(), INFINITY)
                                       : same_bits(got, want);
      if (!right) {
        std::ostringstream os;
        os.precision(17);
        os << "power(" << b << ", " << exponent << ") is " << describe(got)
           << ", correctly rounded " << describe(want);
        return os.str();
      }
    }
  }
  return "";
}

}  // namespace

std::string check_pipeline(std::string_view text, const std::string& scratch_dir) {
  const std::string source(text);
  expression e(source);
  const parse_outcome outcome = last_parse_outcome();
  {
    std::string failure = check_parse_outcome(outcome, parser_verdict(source));
    if (!failure.empty()) return failure;
  }

  // Printing reads back: the printed text parses to a tree that prints the same.
  // A sum whose right operand is a sum or difference prints without parentheses
  // and reads back left-associated, so there only the second round must agree.
  // A printed text can nest deeper than the text it came from (a chain of
  // products gains a pair of parentheses per factor); past the parser's fixed
  // stack it cannot be read back at all, which is that stack's limit, not a fault.
  expression printed = e;
  printed.ArbreToChaine();
  if (!e.tree.empty()) {
    const int status = parser_verdict(printed.text);
    if (status == 1) return "printed text does not parse: \"" + printed.text + "\"";
    if (status == 0) {
      expression again(printed.text);
      again.ArbreToChaine();
      const bool regroups = has_right_nested_sum(e.tree);
      if (!regroups && again.text != printed.text) {
        return "print/parse/print differs: \"" + printed.text + "\" then \"" + again.text + "\"";
      }
      // Each reading back regroups one more level of right-nested sums, so the
      // printed text settles after at most as many rounds as the tree has records.
      std::string previous = again.text;
      for (std::size_t round = 0; regroups && round < e.tree.size(); ++round) {
        if (parser_verdict(previous) != 0) break;
        expression next(previous);
        next.ArbreToChaine();
        if (next.text == previous) break;
        if (round + 1 == e.tree.size()) {
          return "printing never settles: \"" + previous + "\" then \"" + next.text + "\"";
        }
        previous = next.text;
      }
    }
  }

  const std::uint64_t seed = fnv1a(text);
  const domain box = box_for(all_symbols(e.tree), seed);
  const std::vector<domain> points = sample_points(box, seed);
  const bool checked = !e.tree.empty() && e.tree.size() <= kMaxCheckedNodes;
  const Reachable shape = inspect(e.tree, box);

  const interval natural = e.Evalue(box);
  if (checked && shape.constant_exponents) {
    std::string failure = check_contains("natural enclosure", natural, e.tree, points, text);
    if (!failure.empty()) return failure;
  }
  if (checked) {
    std::string failure = check_compiled(e.tree, box);
    if (failure.empty()) failure = check_powers(e.tree, points);
    if (failure.empty() && shape.constant_exponents) failure = check_algebra(e, points, text);
    if (!failure.empty()) return failure;
  }

  expression simplified = e;
  simplified.Simplify();
  if (simplified.tree.size() != e.tree.size()) return "simplification changed the tree's length";
  if (checked && shape.constant_exponents) {
    std::string failure =
        check_contains("simplified enclosure", simplified.Evalue(box), e.tree, points, text);
    if (!failure.empty()) return failure;
  }

  // The mean-value form needs the expression defined on the whole box (it is the
  // natural enclosure where an exponent is not a constant integer).
  std::size_t derived = 0;
  for (const std::string& v : e.variables) {
    if (derived++ == kMaxDerivedVariables) break;
    expression d = e.derive(v);
    if (checked && d.tree.size() <= kMaxCheckedNodes && shape.constant_exponents) {
      std::string failure =
          check_contains("derivative enclosure", d.Evalue(box), d.tree, points, d.text);
      if (!failure.empty()) return failure;
    }
    d.ToDot((scratch_dir + "/derivative.dot").c_str());
  }
  if (e.variables.size() <= kMaxDerivedVariables) {
    const interval centred = e.forme_centre(box);
    Mpfi whole;
    if (checked && shape.constant_exponents && !shape.partial &&
        mpfi_reference(e.tree, static_cast<int>(e.tree.size()) - 1, box, whole.v)) {
      std::string failure = check_contains("centred form", centred, e.tree, points, text);
      if (!failure.empty()) return failure;
    }
  }

  taylor u;
  for (const auto& [name, x] : box.intervals) {
    u.series[name] = {x, interval(1.0), interval(0.0), interval(0.0), interval(0.0)};
  }
  const std::vector<interval> series = e.taylor_ode(u, 4);
  if (!e.tree.empty() && series.size() != 5) return "interval Taylor series of the wrong length";
  if (checked && !series.empty() && shape.constant_exponents && !shape.negative_exponent) {
    std::string failure = check_contains("Taylor coefficient 0", series[0], e.tree, points, text);
    if (!failure.empty()) return failure;
  }
  e.taylor_f(box, 4);

  e.ToDot((scratch_dir + "/expression.dot").c_str());
  e.ToLatex((scratch_dir + "/expression.tex").c_str());
  simplified.ToLatex((scratch_dir + "/simplified.tex").c_str());
  return "";
}
