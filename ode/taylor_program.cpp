#include "ode/taylor_program.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/detail/eval_rules.h"
#include "domain/detail/integer_exponent.h"
#include "domain/domain.h"
#include "expression/detail/tree.h"
#include "expression/node_kinds.h"

using namespace domain_detail;
using namespace expression_detail;

namespace {

using op = taylor_program::op;
using step = taylor_program::step;

inline interval sqr(const interval& a) {
  return power(a, 2);
}

// What a compiled node is: a constant (its enclosure) or the register that holds
// its series.
struct slot {
  bool constant = false;
  interval value;
  int reg = -1;
};

// Builds the operation list, one record at a time as the walk leaves it (its
// operands' slots are known by then).
class compiler : public TreeVisitor {
 public:
  compiler(const std::vector<std::string>& names, std::vector<std::pair<int, interval>>& constants,
           std::vector<step>& steps, int& registers)
      : names_(names), constants_(constants), steps_(steps), registers_(registers) {}

  // The slot of the tree's root, or nothing with error set.
  std::optional<slot> run(const std::vector<Node>& tree, std::string& error) {
    tree_ = &tree;
    slots_.assign(tree.size(), slot{});
    error_.clear();
    if (!TreeWalk().run(tree, root_of(tree), *this)) error_ = "an empty right-hand side";
    if (!error_.empty()) {
      error = error_;
      return std::nullopt;
    }
    return slots_.back();
  }

  // A register that holds the series of a slot (constants get one on demand).
  int reg_of(const slot& s) {
    if (!s.constant) return s.reg;
    const int r = registers_++;
    constants_.emplace_back(r, s.value);
    return r;
  }

  void absent(int /*i*/, Side /*side*/) { error_ = "a malformed expression tree"; }
  bool done() const { return !error_.empty(); }

  void leave(int i) {
    const Node& node = (*tree_)[static_cast<std::size_t>(i)];
    const std::optional<Kind> kind = kind_of(node.type);
    if (!kind) {
      error_ = "a malformed expression tree";
      return;
    }
    const int li = operand(*tree_, i, Side::Left);
    const int ri = operand(*tree_, i, Side::Right);
    const slot a = li >= 0 ? slots_[static_cast<std::size_t>(li)] : slot{};
    const slot b = ri >= 0 ? slots_[static_cast<std::size_t>(ri)] : slot{};
    const int arity = arity_of(node.type);
    // A record whose operands are all constants is a constant, enclosed by the
    // same rule the natural evaluation uses.
    if ((arity == 0 && *kind == Kind::Constant) || (arity == 1 && a.constant) ||
        (arity == 2 && a.constant && b.constant)) {
      const interval v = apply_rule(*kind, node, domain(), a.value, b.value);
      if (v.isEmpty() || !std::isfinite(v.inf()) || !std::isfinite(v.sup())) {
        error_ = "a constant part has no finite value";
        return;
      }
      slots_[static_cast<std::size_t>(i)] = slot{true, v, -1};
      return;
    }
    slots_[static_cast<std::size_t>(i)] = make(*kind, node, a, b);
  }

 private:
  slot result(op kind, int a, int b = -1, interval c = interval(), bool with_aux = false) {
    step s{kind, registers_++, a, b, -1, c};
    if (with_aux) s.aux = registers_++;
    steps_.push_back(s);
    return slot{false, interval(), s.out};
  }

  slot unary(op kind, const slot& a, bool with_aux = false) {
    return result(kind, reg_of(a), -1, interval(), with_aux);
  }

  // The second result of the pair operation just made (cosine, hyperbolic cosine).
  slot aux_of(const slot& /*pair*/) const { return slot{false, interval(), steps_.back().aux}; }

  // a^n for a constant integer n: squarings and products (so a base whose
  // values hold 0 needs no division), a reciprocal for n < 0.
  slot integer_power(const slot& a, int n) {
    if (n == 0) return slot{true, interval(1.0), -1};
    const long m = n < 0 ? -static_cast<long>(n) : n;
    std::optional<slot> acc;
    slot base = a;
    for (long e = m;;) {
      if (e & 1) acc = acc ? result(op::mul, acc->reg, base.reg) : base;
      e >>= 1;
      if (e == 0) break;
      base = result(op::sqr, base.reg);
    }
    if (n > 0) return *acc;
    return result(op::div, reg_of(slot{true, interval(1.0), -1}), acc->reg);
  }

  slot make(Kind kind, const Node& node, const slot& a, const slot& b) {
    switch (kind) {
      case Kind::Sum:
        if (a.constant) return result(op::shift, b.reg, -1, a.value);
        if (b.constant) return result(op::shift, a.reg, -1, b.value);
        return result(op::add, a.reg, b.reg);
      case Kind::Difference:
        if (b.constant) return result(op::shift, a.reg, -1, -b.value);
        if (a.constant) return result(op::shift, result(op::neg, b.reg).reg, -1, a.value);
        return result(op::sub, a.reg, b.reg);
      case Kind::Product:
        if (a.constant) return result(op::scale, b.reg, -1, a.value);
        if (b.constant) return result(op::scale, a.reg, -1, b.value);
        return result(op::mul, a.reg, b.reg);
      case Kind::Quotient:
        if (b.constant) return result(op::divide_by, a.reg, -1, b.value);
        return result(op::div, reg_of(a), b.reg);
      case Kind::Power: {
        if (!b.constant) {
          error_ = "an exponent that reads a component (only constant integer powers)";
          return {};
        }
        // The language's exponent: the value truncated toward zero, so an
        // enclosure that meets two whole numbers leaves the power undecided.
        const std::optional<exponent_span> n = integer_exponents(b.value.inf(), b.value.sup());
        if (!n || n->first != n->last) {
          error_ = "an exponent without one integer value";
          return {};
        }
        return integer_power(a, n->first);
      }
      case Kind::Negation:
        return result(op::neg, a.reg);
      case Kind::Sine:
        return result(op::sin_cos, a.reg, -1, interval(), true);
      case Kind::Cosine:
        return aux_of(result(op::sin_cos, a.reg, -1, interval(), true));
      case Kind::Tangent:
        return result(op::tan, a.reg, -1, interval(), true);
      case Kind::Arctangent:
        return result(op::atan, a.reg, -1, interval(), true);
      case Kind::Exponential:
        return result(op::exp, a.reg);
      case Kind::Logarithm:
        return result(op::log, a.reg);
      case Kind::SquareRoot:
        return result(op::sqrt, a.reg);
      case Kind::Square:
        return result(op::sqr, a.reg);
      case Kind::HypCosine:
        return aux_of(result(op::sinh_cosh, a.reg, -1, interval(), true));
      case Kind::HypSine:
        return result(op::sinh_cosh, a.reg, -1, interval(), true);
      case Kind::Constant:
        return slot{true, apply_rule(kind, node, domain(), interval(), interval()), -1};
      case Kind::Variable:
        for (std::size_t k = 0; k < names_.size(); ++k) {
          if (names_[k] == node.symbol) return slot{false, interval(), static_cast<int>(k)};
        }
        error_ = "the unknown name " + node.symbol;
        return {};
      case Kind::Partial:
        error_ = "a partial-derivative symbol";
        return {};
    }
    error_ = "a malformed expression tree";
    return {};
  }

  const std::vector<std::string>& names_;
  std::vector<std::pair<int, interval>>& constants_;
  std::vector<step>& steps_;
  int& registers_;
  const std::vector<Node>* tree_ = nullptr;
  std::vector<slot> slots_;
  std::string error_;
};

// The integers 0..k as point intervals, so the recurrences multiply by them
// without converting each time.
const interval& whole(int k) {
  static const std::vector<interval> table = [] {
    std::vector<interval> t;
    for (int m = 0; m <= 512; ++m) t.emplace_back(static_cast<double>(m));
    return t;
  }();
  return table[static_cast<std::size_t>(k)];
}

// True when the set can be a divisor: it excludes 0 and is bounded.
bool safe_divisor(const interval& x) {
  return !x.isEmpty() && (x.inf() > 0.0 || x.sup() < 0.0) && std::isfinite(x.inf()) &&
         std::isfinite(x.sup());
}

}  // namespace

std::optional<taylor_program> taylor_program::compile(const std::vector<std::vector<Node>>& rhs,
                                                      const std::vector<std::string>& names,
                                                      std::string& error) {
  taylor_program p;
  p.n_ = static_cast<int>(names.size());
  p.registers_ = p.n_;
  compiler c(names, p.constants_, p.steps_, p.registers_);
  for (const std::vector<Node>& tree : rhs) {
    const std::optional<slot> root = c.run(tree, error);
    if (!root) return std::nullopt;
    p.rhs_.push_back(c.reg_of(*root));
  }
  return p;
}

bool taylor_program::series(std::span<const interval> x0, int order,
                            std::vector<interval>& out) const {
  return run(x0, order, out, work_interval_);
}

bool taylor_program::series(std::span<const dual> x0, int order, std::vector<dual>& out) const {
  return run(x0, order, out, work_dual_);
}

namespace {

// Coefficient k of the operation s, from coefficients 0..k of its operands and
// 0..k-1 of its own registers; at(reg) is the first coefficient of a register.
// False when the operation is undefined or not smooth on its operand's values.
template <class S, class At>
bool coefficient(const step& s, int k, At at) {
  S* c = at(s.out);
  const S* a = at(s.a);
  switch (s.kind) {
    case op::add:
      c[k] = a[k] + at(s.b)[k];
      break;
    case op::sub:
      c[k] = a[k] - at(s.b)[k];
      break;
    case op::neg:
      c[k] = -a[k];
      break;
    case op::shift:
      c[k] = k == 0 ? a[0] + s.c : a[k];
      break;
    case op::scale:
      c[k] = s.c * a[k];
      break;
    case op::divide_by:
      c[k] = a[k] / s.c;
      break;
    case op::mul: {
      const S* b = at(s.b);
      S acc = a[0] * b[k];
      for (int j = 1; j <= k; ++j) acc = acc + a[j] * b[k - j];
      c[k] = acc;
      break;
    }
    case op::div: {
      const S* b = at(s.b);
      if (k == 0 && !safe_divisor(value_of(b[0]))) return false;
      S acc = a[k];
      for (int j = 0; j < k; ++j) acc = acc - c[j] * b[k - j];
      c[k] = acc / b[0];
      break;
    }
    case op::sqr: {
      // Pairs of distinct terms once, doubled; the middle term a square
      // (tighter than a product of two independent factors).
      S acc{};
      int j = 0;
      for (; j < k - j; ++j) acc = acc + a[j] * a[k - j];
      acc = whole(2) * acc;
      if (j == k - j) acc = acc + sqr(a[j]);
      c[k] = acc;
      break;
    }
    case op::sqrt: {
      if (k == 0) {
        if (!(value_of(a[0]).inf() > 0.0)) return false;
        c[0] = sqrt(a[0]);
        break;
      }
      S acc{};
      int j = 1;
      for (; j < k - j; ++j) acc = acc + c[j] * c[k - j];
      acc = whole(2) * acc;
      if (j == k - j) acc = acc + sqr(c[j]);
      c[k] = (a[k] - acc) / (whole(2) * c[0]);
      break;
    }
    case op::exp: {
      if (k == 0) {
        c[0] = exp(a[0]);
        break;
      }
      S acc{};
      for (int j = 0; j < k; ++j) acc = acc + (whole(k - j) * c[j]) * a[k - j];
      c[k] = acc / whole(k);
      break;
    }
    case op::log: {
      if (k == 0) {
        if (!(value_of(a[0]).inf() > 0.0)) return false;
        c[0] = log(a[0]);
        break;
      }
      S acc = whole(k) * a[k];
      for (int j = 1; j < k; ++j) acc = acc - (whole(j) * c[j]) * a[k - j];
      c[k] = acc / (whole(k) * a[0]);
      break;
    }
    case op::sin_cos:
    case op::sinh_cosh: {
      // s' = g a', g' = -s a' (hyperbolic: g' = s a').
      S* g = at(s.aux);
      const bool hyperbolic = s.kind == op::sinh_cosh;
      if (k == 0) {
        c[0] = hyperbolic ? sinh(a[0]) : sin(a[0]);
        g[0] = hyperbolic ? cosh(a[0]) : cos(a[0]);
        break;
      }
      S sk{};
      S gk{};
      for (int j = 0; j < k; ++j) {
        const S da = whole(k - j) * a[k - j];
        sk = sk + g[j] * da;
        gk = gk + c[j] * da;
      }
      c[k] = sk / whole(k);
      g[k] = (hyperbolic ? gk : -gk) / whole(k);
      break;
    }
    case op::tan: {
      // c' = d a' with d = 1 + c^2.
      S* d = at(s.aux);
      if (k == 0) {
        if (!safe_divisor(cos(value_of(a[0])))) return false;
        c[0] = tan(a[0]);
        d[0] = sqr(c[0]) + interval(1.0);
        break;
      }
      S acc{};
      for (int j = 0; j < k; ++j) acc = acc + (whole(k - j) * d[j]) * a[k - j];
      c[k] = acc / whole(k);
      S dk{};
      int j = 0;
      for (; j < k - j; ++j) dk = dk + c[j] * c[k - j];
      dk = whole(2) * dk;
      if (j == k - j) dk = dk + sqr(c[j]);
      d[k] = dk;
      break;
    }
    case op::atan: {
      // q c' = a' with q = 1 + a^2.
      S* q = at(s.aux);
      {
        S qk{};
        int j = 0;
        for (; j < k - j; ++j) qk = qk + a[j] * a[k - j];
        qk = whole(2) * qk;
        if (j == k - j) qk = qk + sqr(a[j]);
        q[k] = k == 0 ? qk + interval(1.0) : qk;
      }
      if (k == 0) {
        c[0] = atan(a[0]);
        break;
      }
      S acc = whole(k) * a[k];
      for (int j = 1; j < k; ++j) acc = acc - (whole(j) * c[j]) * q[k - j];
      c[k] = acc / (whole(k) * q[0]);
      break;
    }
  }
  return true;
}

// sum_{l=m..top} b_l t^(l-m) for every m, by Horner's rule from the top: the
// part of b above degree m - 1, divided by t^m, over every t in range.
void tails(const interval* b, int top, const interval& range, std::vector<interval>& out) {
  out.resize(static_cast<std::size_t>(top) + 1);
  out[static_cast<std::size_t>(top)] = b[top];
  for (int m = top - 1; m >= 0; --m) {
    out[static_cast<std::size_t>(m)] = b[m] + range * out[static_cast<std::size_t>(m) + 1];
  }
}

// The top coefficient (index top) of the operation s in the arithmetic of
// series with a remainder: a series a_0 + ... + a_(top-1) t^(top-1) + A(t) t^top
// stands for every function whose remainder A takes its values in a_top over
// the range of t. Coefficients below top are exact Taylor coefficients.
// False for an operation without such a rule, or a divisor whose range holds 0.
bool top_coefficient(const step& s, int top, const interval& range,
                     const std::function<interval*(int)>& at, std::vector<interval>& tail) {
  interval* c = at(s.out);
  const interval* a = at(s.a);
  switch (s.kind) {
    case op::add:
    case op::sub:
    case op::neg:
    case op::shift:
    case op::scale:
    case op::divide_by:
      // Linear: the remainder maps as the coefficients do (shift moves only
      // the constant term).
      return coefficient<interval>(s, top, at);
    case op::mul:
    case op::sqr: {
      // a b - (its terms below top) = t^top sum_{j=0..top} a_j tail_b(top - j).
      const interval* b = s.kind == op::mul ? at(s.b) : a;
      tails(b, top, range, tail);
      interval acc = a[0] * tail[static_cast<std::size_t>(top)];
      for (int j = 1; j <= top; ++j) acc += a[j] * tail[static_cast<std::size_t>(top - j)];
      c[top] = acc;
      return true;
    }
    case op::div: {
      // From c b = a: A = sum_{j<top} c_j tail_b(top - j) + C b(t).
      const interval* b = at(s.b);
      tails(b, top, range, tail);
      if (!safe_divisor(tail[0])) return false;
      interval acc = a[top];
      for (int j = 0; j < top; ++j) acc -= c[j] * tail[static_cast<std::size_t>(top - j)];
      c[top] = acc / tail[0];
      return true;
    }
    case op::sqrt:
    case op::exp:
    case op::log:
    case op::sin_cos:
    case op::sinh_cosh:
    case op::tan:
    case op::atan:
      return false;
  }
  return false;
}

}  // namespace

bool taylor_program::polynomial() const {
  for (const step& s : steps_) {
    switch (s.kind) {
      case op::add:
      case op::sub:
      case op::neg:
      case op::shift:
      case op::scale:
      case op::divide_by:
      case op::mul:
      case op::sqr:
      case op::div:
        break;
      case op::sqrt:
      case op::exp:
      case op::log:
      case op::sin_cos:
      case op::sinh_cosh:
      case op::tan:
      case op::atan:
        return false;
    }
  }
  return true;
}

bool taylor_program::picard_remainder(std::span<const interval> p, std::span<const interval> rem,
                                      int order, const interval& range,
                                      std::vector<interval>& out) const {
  const int top = order + 1;
  const std::size_t len = static_cast<std::size_t>(top) + 1;
  std::vector<interval>& w = work_interval_;
  w.assign(static_cast<std::size_t>(registers_) * len, interval());
  const std::function<interval*(int)> at = [&](int reg) {
    return w.data() + static_cast<std::size_t>(reg) * len;
  };
  for (int i = 0; i < n_; ++i) {
    for (int k = 0; k <= order; ++k) {
      at(i)[k] = p[static_cast<std::size_t>(i) * (len - 1) + static_cast<std::size_t>(k)];
    }
    at(i)[top] = rem[static_cast<std::size_t>(i)];
  }
  for (const auto& [reg, value] : constants_) at(reg)[0] = value;
  for (int k = 0; k <= order; ++k) {
    for (const step& s : steps_) {
      if (!coefficient<interval>(s, k, at)) return false;
    }
  }
  std::vector<interval> tail;
  for (const step& s : steps_) {
    if (!top_coefficient(s, top, range, at, tail)) return false;
  }
  // The integral of f(y): degree k of f gives degree k + 1; the remainder
  // G(s) s^top integrates to t^(top+1) G~ / (top + 1), G~ in G's range.
  out.resize(static_cast<std::size_t>(n_));
  for (int i = 0; i < n_; ++i) {
    const interval* g = at(rhs_[static_cast<std::size_t>(i)]);
    out[static_cast<std::size_t>(i)] = g[order] / whole(top) + range * (g[top] / whole(top + 1));
  }
  return true;
}

// Coefficient k of every operation needs coefficients 0..k of its operands and
// 0..k-1 of itself; the components' coefficient k + 1 is f's coefficient k over
// k + 1. So one sweep per k over the list, in order, computes everything.
// Sums add their terms in increasing index (reproducible rounding).
template <class S>
bool taylor_program::run(std::span<const S> x0, int order, std::vector<S>& out,
                         std::vector<S>& w) const {
  const std::size_t len = static_cast<std::size_t>(order) + 1;
  w.assign(static_cast<std::size_t>(registers_) * len, S{});
  auto at = [&](int reg) { return w.data() + static_cast<std::size_t>(reg) * len; };
  for (int i = 0; i < n_; ++i) at(i)[0] = x0[static_cast<std::size_t>(i)];
  for (const auto& [reg, value] : constants_) at(reg)[0] = S{} + value;
  for (int k = 0; k <= order; ++k) {
    for (const step& s : steps_) {
      if (!coefficient<S>(s, k, at)) return false;
    }
    if (k < order) {
      for (int i = 0; i < n_; ++i)
        at(i)[k + 1] = at(rhs_[static_cast<std::size_t>(i)])[k] / whole(k + 1);
    }
  }
  out.resize(static_cast<std::size_t>(n_) * len);
  for (int i = 0; i < n_; ++i) {
    for (std::size_t k = 0; k < len; ++k) out[static_cast<std::size_t>(i) * len + k] = at(i)[k];
  }
  return true;
}
