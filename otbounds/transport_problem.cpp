#include "otbounds/transport_problem.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <set>
#include <sstream>
#include <vector>

#include "domain/domain.h"
#include "domain/eval.h"
#include "expression/tree.h"
#include "otbounds/density_integral.h"

namespace {

// Pieces of [0, 1] used at most to prove that a density is bounded and not
// negative: bisection stops at width 2^-kDepth.
constexpr int kDepth = 14;

// Runs the parser on text with the process's standard output sent to a temporary
// file, and returns what it wrote there (echoed characters, "ERREUR: " lines).
std::string parse_capturing(const std::string& text, expression& out) {
  std::fflush(stdout);
  std::cout.flush();
  std::FILE* sink = std::tmpfile();
  const int saved = sink == nullptr ? -1 : dup(STDOUT_FILENO);
  if (saved < 0 || dup2(fileno(sink), STDOUT_FILENO) < 0) {
    if (saved >= 0) close(saved);
    if (sink != nullptr) std::fclose(sink);
    out = expression(text);
    return std::string();
  }
  out = expression(text);
  std::fflush(stdout);
  std::cout.flush();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::string captured;
  std::rewind(sink);
  for (int c = std::fgetc(sink); c != EOF; c = std::fgetc(sink))
    captured.push_back(static_cast<char>(c));
  std::fclose(sink);
  return captured;
}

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

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string number(double v) {
  std::ostringstream s;
  s.precision(6);
  s << v;
  return s.str();
}

std::string bracket(const interval& v) {
  if (v.isEmpty()) return "the empty set";
  std::ostringstream s;
  s.precision(6);
  s << "[" << v.inf() << ", " << v.sup() << "]";
  return s.str();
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
  if (!parse_completely(text, out)) {
    return option + ": " + quoted(text) + " is not a formula of the expression language";
  }
  bool partial = false;
  for (const std::string& name : all_names(out.tree, root_of(out.tree), partial)) {
    if (allowed.count(name) == 0) {
      return option + ": " + quoted(text) + " uses the variable " + name + "; only " +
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
std::string check_density(const std::string& option, const std::string& var, const expression& f) {
  const density_integral integral(f, var);
  struct piece {
    double a, b;
    int depth;
  };
  std::vector<piece> pending{{0.0, 1.0, 0}};
  while (!pending.empty()) {
    const piece p = pending.back();
    pending.pop_back();
    const interval v = integral.range(p.a, p.b);
    const std::string where = var + " in [" + number(p.a) + ", " + number(p.b) + "]";
    if (v.isEmpty()) {
      return option + ": the density " + quoted(f.text) + " cannot be evaluated for " + where;
    }
    const bool finite = std::isfinite(v.inf()) && std::isfinite(v.sup());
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
  const interval total = integral.mass(0.0, 1.0, 1e-15, 4096);
  if (!interval(1.0).subset(total)) {
    return option + ": the total mass of the density " + quoted(f.text) + " is enclosed in " +
           bracket(total) + ", which does not contain 1";
  }
  return std::string();
}

}  // namespace

bool parse_completely(const std::string& text, expression& out) {
  const std::string captured = parse_capturing(text, out);
  for (char c : captured) {
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  }
  return !out.tree.empty() && reachable(out.tree, root_of(out.tree)).size() == out.tree.size();
}

std::string load_problem(const problem_texts& texts, transport_problem& out) {
  std::string fault = check_formula("--mu", texts.mu, {"x"}, "x", out.mu);
  if (fault.empty()) fault = check_formula("--nu", texts.nu, {"y"}, "y", out.nu);
  if (fault.empty()) fault = check_formula("--cost", texts.cost, {"x", "y"}, "x and y", out.cost);
  if (fault.empty()) fault = check_density("--mu", "x", out.mu);
  if (fault.empty()) fault = check_density("--nu", "y", out.nu);
  if (fault.empty()) {
    domain square;
    square.intervals["x"] = interval(0.0, 1.0);
    square.intervals["y"] = interval(0.0, 1.0);
    if (eval_subtree(out.cost.tree, root_of(out.cost.tree), square).isEmpty()) {
      fault = "--cost: " + quoted(texts.cost) + " cannot be evaluated on the unit square";
    }
  }
  return fault;
}
