#include "domain/taylor.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "domain/detail/box_component.h"
#include "domain/detail/constant_enclosure.h"
#include "domain/detail/eval_rules.h"
#include "domain/detail/integer_exponent.h"
#include "domain/domain.h"
#include "expression/detail/tree.h"
#include "expression/expression.h"
#include "expression/node_kinds.h"

using namespace domain_detail;
using namespace expression_detail;

// Forward Taylor arithmetic on a flat tree. One walker serves both the point
// series (doubles, every variable x replaced by x0 + t) and the interval series
// (every variable replaced by a given interval series): the recurrences are
// written once over a coefficient type, and Arith<T> supplies what differs.
//
// Every rule computes coefficient k from coefficients 0..k-1 (and the operands'
// coefficients 0..k), so a call costs O(order^2) per product, quotient or
// elementary function; the one exception is the power rule's repeated
// multiplication (a base whose value set holds 0), which costs O(n * order^2)
// for the exponent n.
//
// Sums marked "accumulated" start from zero and add their terms in increasing
// index with the accumulator as left operand; with intervals that fixes the
// outward rounding, so results are reproducible bit for bit.
//
// Values that do not exist:
//   - a node that has no value (a partial-derivative operator p, a code outside
//     the language), an index outside the tree, an absent operand (a link that
//     is -1, out of range or not below its node), and, for interval series, a variable
//     that has no series or fewer than order + 1 coefficients: the whole result
//     is "unknown", every coefficient NaN (doubles) or the whole line
//     (intervals), whatever the nodes above would have made of it;
//   - an exponent whose first coefficient has no whole exponent under the
//     language's rule (empty, or reaching past the int range): that power node's
//     coefficients are unknown, and they flow upwards as values; one whose first
//     coefficient meets several whole exponents: the hull of those powers, the
//     higher coefficients unknown;
//   - domain trouble in a function (logarithm or square root below 0, a pole of
//     the tangent, division by a value set that holds 0): the library's
//     extended results (empty set, half-line or whole line) for intervals,
//     ordinary IEEE results for doubles.
// A negative order gives an empty series in every case.

namespace {

template <class T>
struct Arith;

// Plain round-to-nearest doubles.
template <>
struct Arith<double> {
  static double zero() { return 0.0; }
  static double point(int m) { return static_cast<double>(m); }
  static double unknown() { return std::numeric_limits<double>::quiet_NaN(); }
  static double lower(double x) { return x; }
  static double upper(double x) { return x; }
  // Point arithmetic reads a constant as the double the scanner gave it.
  static double constant(const Node& node) { return node.value; }
  // The power rule switches to repeated multiplication when the power is 0,
  // that is when the base is 0 and its recurrence would divide by 0.
  static bool holds_zero(double x) { return x == 0.0; }
  static double sqr(double x) { return x * x; }
  static double power(double x, int n) { return std::pow(x, n); }
  // The logarithm's recurrence divides by the base's value: below 0 the
  // logarithm has no series at all, so every coefficient becomes NaN.
  static double log_divisor(double a0) { return a0 < 0.0 ? unknown() : a0; }
  static double exp(double x) { return std::exp(x); }
  static double log(double x) { return std::log(x); }
  static double sqrt(double x) { return std::sqrt(x); }
  static double sin(double x) { return std::sin(x); }
  static double cos(double x) { return std::cos(x); }
  static double tan(double x) { return std::tan(x); }
  static double atan(double x) { return std::atan(x); }
  static double sinh(double x) { return std::sinh(x); }
  static double cosh(double x) { return std::cosh(x); }
};

// Outward-rounded intervals: every coefficient encloses the exact one for every
// choice of points in the operands' coefficients.
template <>
struct Arith<interval> {
  static interval zero() { return interval(0.0); }
  static interval point(int m) { return interval(static_cast<double>(m)); }
  static interval unknown() { return interval::entire(); }
  static double lower(const interval& x) { return x.inf(); }
  static double upper(const interval& x) { return x.sup(); }
  static interval constant(const Node& node) { return constant_enclosure(node); }
  static bool holds_zero(const interval& x) { return interval(0.0).subset(x); }
  static interval sqr(const interval& x) { return ::power(x, 2); }
  static interval power(const interval& x, int n) { return ::power(x, n); }
  // Only the positive part of the base's first coefficient belongs to the
  // logarithm's domain; dividing by it alone keeps the higher coefficients
  // from describing log|x| on the negative side (all empty when nothing of the
  // base is positive, as the first coefficient then is).
  static interval log_divisor(const interval& a0) {
    return a0.intersect(interval(0.0, std::numeric_limits<double>::infinity()));
  }
  static interval exp(const interval& x) { return ::exp(x); }
  static interval log(const interval& x) { return ::log(x); }
  static interval sqrt(const interval& x) { return ::sqrt(x); }
  static interval sin(const interval& x) { return ::sin(x); }
  static interval cos(const interval& x) { return ::cos(x); }
  static interval tan(const interval& x) { return ::tan(x); }
  static interval atan(const interval& x) { return ::atan(x); }
  static interval sinh(const interval& x) { return ::sinh(x); }
  static interval cosh(const interval& x) { return ::cosh(x); }
};

// Variables of the point series: x becomes (lower bound of x in the box) + t; a
// name the box lacks starts at 0. Never unknown.
class PointLeaf {
 public:
  explicit PointLeaf(const domain& box) : box_(box) {}
  bool operator()(const std::string& symbol, int order, std::vector<double>& c) const {
    c.assign(static_cast<std::size_t>(order) + 1, 0.0);
    c[0] = component_or_zero(box_, symbol).inf();
    if (order >= 1) c[1] = 1.0;
    return true;
  }

 private:
  const domain& box_;
};

// Variables of the interval series: the first order + 1 coefficients of the
// variable's series; unknown when the series is missing or too short.
class SeriesLeaf {
 public:
  explicit SeriesLeaf(const taylor& u) : u_(u) {}
  bool operator()(const std::string& symbol, int order, std::vector<interval>& c) const {
    const auto it = u_.series.find(symbol);
    const std::size_t n = static_cast<std::size_t>(order) + 1;
    if (it == u_.series.end() || it->second.size() < n) return false;
    c.assign(it->second.begin(), it->second.begin() + static_cast<std::ptrdiff_t>(n));
    return true;
  }

 private:
  const taylor& u_;
};

template <class T, class Leaf>
class Expander : public TreeVisitor {
 public:
  using A = Arith<T>;
  using Series = std::vector<T>;

  Expander(const std::vector<Node>& tree, int order, const Leaf& leaf)
      : tree_(tree), order_(order), leaf_(leaf) {}

  // The series of the subtree rooted at index, from one walk of the tree: each
  // record's series is made when the walk leaves it, from its operands' series
  // on top of the value stack.
  Series run(int index) {
    if (order_ < 0) return {};
    values_.clear();
    unknown_ = false;
    if (!TreeWalk().run(tree_, index, *this) || unknown_) return unknown();
    return std::move(values_.back());
  }

  // The walk's hooks (see TreeVisitor).
  void absent(int /*i*/, Side /*side*/) { unknown_ = true; }
  bool done() const { return unknown_; }
  void leave(int i) {
    const Node& node = tree_[static_cast<std::size_t>(i)];
    const std::optional<KindInfo> info = kind_info(node.type);
    if (!info) {
      unknown_ = true;
      return;
    }
    Series b;
    Series a;
    if (info->arity == 2) {
      b = std::move(values_.back());
      values_.pop_back();
    }
    if (info->arity >= 1) {
      a = std::move(values_.back());
      values_.pop_back();
    }
    Series c;
    if (!apply(info->kind, node, a, b, c)) {
      unknown_ = true;
      return;
    }
    values_.push_back(std::move(c));
  }

 private:
  const std::vector<Node>& tree_;
  const int order_;
  const Leaf& leaf_;
  std::vector<Series> values_;
  bool unknown_ = false;

  std::size_t size() const { return static_cast<std::size_t>(order_) + 1; }
  Series unknown() const { return Series(size(), A::unknown()); }

  // The series c of one node from its operands' series a and b (unused ones
  // empty); false when the node has no value at all.
  bool apply(Kind kind, const Node& node, const Series& a, const Series& b, Series& c) const {
    switch (kind) {
      case Kind::Sum:
        c = sum(a, b, false);
        break;
      case Kind::Difference:
        c = sum(a, b, true);
        break;
      case Kind::Product:
        c = product(a, b);
        break;
      case Kind::Quotient:
        c = quotient(a, b);
        break;
      case Kind::Power:
        c = power(a, b);
        break;
      case Kind::Negation:
        c = negation(a);
        break;
      case Kind::Sine:
        c = trig_pair(a, false, false);
        break;
      case Kind::Cosine:
        c = trig_pair(a, false, true);
        break;
      case Kind::Tangent:
        c = tangent(a);
        break;
      case Kind::Arctangent:
        c = arctangent(a);
        break;
      case Kind::Exponential:
        c = exponential(a);
        break;
      case Kind::Logarithm:
        c = logarithm(a);
        break;
      case Kind::SquareRoot:
        c = square_root(a);
        break;
      case Kind::Square:
        c = square(a);
        break;
      case Kind::HypCosine:
        c = trig_pair(a, true, true);
        break;
      case Kind::HypSine:
        c = trig_pair(a, true, false);
        break;
      case Kind::Constant:
        c.assign(size(), A::zero());
        c[0] = A::constant(node);
        break;
      case Kind::Variable:
        return leaf_(node.symbol, order_, c);
      case Kind::Partial:
        return false;
    }
    return true;
  }

  Series sum(const Series& a, const Series& b, bool subtract) const {
    Series c(size());
    for (std::size_t k = 0; k < size(); ++k) c[k] = subtract ? a[k] - b[k] : a[k] + b[k];
    return c;
  }

  Series negation(const Series& a) const {
    Series c(size());
    for (std::size_t k = 0; k < size(); ++k) c[k] = -a[k];
    return c;
  }

  // Truncated Cauchy product: c_k = sum_{j=0..k} a_j * b_{k-j}, accumulated.
  Series product(const Series& a, const Series& b) const {
    Series c(size());
    for (int k = 0; k <= order_; ++k) {
      T s = A::zero();
      for (int j = 0; j <= k; ++j) s += a[j] * b[k - j];
      c[k] = s;
    }
    return c;
  }

  // From c * b = a: c_k = (a_k - sum_{j=0..k-1} c_j * b_{k-j}) / b_0, the sum
  // accumulated.
  Series quotient(const Series& a, const Series& b) const {
    Series c(size());
    for (int k = 0; k <= order_; ++k) {
      T s = A::zero();
      for (int j = 0; j < k; ++j) s += c[j] * b[k - j];
      c[k] = (a[k] - s) / b[0];
    }
    return c;
  }

  // From c' = a' * c: c_k = (sum_{j=0..k-1} ([k-j] * c_j) * a_{k-j}) / [k].
  Series exponential(const Series& a) const {
    Series c(size());
    c[0] = A::exp(a[0]);
    for (int k = 1; k <= order_; ++k) {
      T s = A::zero();
      for (int j = 0; j < k; ++j) s += (A::point(k - j) * c[j]) * a[k - j];
      c[k] = s / A::point(k);
    }
    return c;
  }

  // Cosine g and sine s together, from g' = -s * a' and s' = g * a' (for the
  // hyperbolic pair g' = s * a'): returns g when want_even, else s.
  Series trig_pair(const Series& a, bool hyperbolic, bool want_even) const {
    Series g(size());
    Series s(size());
    g[0] = hyperbolic ? A::cosh(a[0]) : A::cos(a[0]);
    s[0] = hyperbolic ? A::sinh(a[0]) : A::sin(a[0]);
    for (int k = 1; k <= order_; ++k) {
      T gk = A::zero();
      T sk = A::zero();
      for (int j = 0; j < k; ++j) {
        const T m = A::point(k - j);
        if (hyperbolic) {
          gk += (s[j] * m) * a[k - j];
        } else {
          gk -= (s[j] * m) * a[k - j];
        }
        sk += (g[j] * m) * a[k - j];
      }
      g[k] = gk / A::point(k);
      s[k] = sk / A::point(k);
    }
    if (want_even) return g;
    return s;
  }

  // sum_{j=lo..k-lo} x_j * x_{k-j}: each pair of distinct terms is computed once
  // and doubled (exactly), the middle term is a square, which is tighter than a
  // product of two independent intervals.
  static T symmetric_sum(const Series& x, int k, int lo) {
    T s = A::zero();
    int j = lo;
    for (; j < k - j; ++j) s += x[j] * x[k - j];
    s = A::point(2) * s;
    if (j == k - j) s += A::sqr(x[j]);
    return s;
  }

  Series square(const Series& a) const {
    Series c(size());
    for (int k = 0; k <= order_; ++k) c[k] = symmetric_sum(a, k, 0);
    return c;
  }

  // From c * c = a: c_k = (a_k - sum_{j=1..k-1} c_j * c_{k-j}) / ([2] * c_0).
  Series square_root(const Series& a) const {
    Series c(size());
    c[0] = A::sqrt(a[0]);
    for (int k = 1; k <= order_; ++k) {
      c[k] = (a[k] - symmetric_sum(c, k, 1)) / (A::point(2) * c[0]);
    }
    return c;
  }

  // Coefficients 1..order of c from q * c' = a', the first coefficient of q
  // replaced by q0: c_k = ([k] * a_k - sum_{j=1..k-1} ([j] * c_j) * q_{k-j}) /
  // ([k] * q0), the sum accumulated.
  void derivative_quotient(const Series& a, const Series& q, const T& q0, Series& c) const {
    for (int k = 1; k <= order_; ++k) {
      T s = A::zero();
      for (int j = 1; j < k; ++j) s += (A::point(j) * c[j]) * q[k - j];
      c[k] = (A::point(k) * a[k] - s) / (A::point(k) * q0);
    }
  }

  // c' = a' / a.
  Series logarithm(const Series& a) const {
    Series c(size());
    c[0] = A::log(a[0]);
    derivative_quotient(a, a, A::log_divisor(a[0]), c);
    return c;
  }

  // c' = a' / (1 + a^2).
  Series arctangent(const Series& a) const {
    Series q(size());
    q[0] = A::point(1) + A::sqr(a[0]);
    for (int k = 1; k <= order_; ++k) q[k] = symmetric_sum(a, k, 0);
    Series c(size());
    c[0] = A::atan(a[0]);
    derivative_quotient(a, q, q[0], c);
    return c;
  }

  // c' = (1 + c^2) * a': with d = 1 + c^2 (known up to k-1 when c_k is due),
  // c_k = (sum_{j=0..k-1} ([k-j] * d_j) * a_{k-j}) / [k].
  Series tangent(const Series& a) const {
    Series c(size());
    Series d(size());
    c[0] = A::tan(a[0]);
    d[0] = A::point(1) + A::sqr(c[0]);
    for (int k = 1; k <= order_; ++k) {
      T s = A::zero();
      for (int j = 0; j < k; ++j) s += (A::point(k - j) * d[j]) * a[k - j];
      c[k] = s / A::point(k);
      d[k] = symmetric_sum(c, k, 0);
    }
    return c;
  }

  // Integer power a^n, n from the exponent's first coefficient. When the
  // power's first coefficient excludes 0, the recurrence of a * c' = n * a' * c;
  // otherwise repeated truncated multiplication by a, which never divides (for
  // n >= 1 the first coefficient then holds 0 exactly when a_0 does).
  // Up to this exponent the repeated multiplication is done one factor at a
  // time; past it, by squaring (an exponent such as 2^30 would otherwise take
  // 2^30 products).
  static constexpr int kRepeatedProductLimit = 64;

  Series power(const Series& a, const Series& e) const {
    const std::optional<exponent_span> exponents =
        integer_exponents(A::lower(e[0]), A::upper(e[0]));
    if (!exponents) return Series(size(), A::unknown());
    if constexpr (std::is_same_v<T, interval>) {
      // An exponent whose value set meets several whole numbers: a^b jumps between
      // the powers as b crosses them, so it has no series there; its value is the
      // hull of those powers, as natural evaluation gives it. (A double exponent is
      // one number, one whole exponent.)
      if (exponents->first != exponents->last) {
        Series c(size(), A::unknown());
        c[0] = power_over_exponents(a[0], exponents->first, exponents->last);
        return c;
      }
    }
    const int n = exponents->last;
    const T c0 = A::power(a[0], n);
    if (!A::holds_zero(c0)) {
      Series c(size());
      c[0] = c0;
      for (int k = 1; k <= order_; ++k) {
        T s = A::zero();
        for (int l = 0; l < k; ++l) s += (A::point(n) * A::point(k - l)) * (c[l] * a[k - l]);
        for (int m = 1; m < k; ++m) s -= (A::point(k - m) * c[k - m]) * a[m];
        c[k] = s / (A::point(k) * a[0]);
      }
      return c;
    }
    if (n <= 0) {
      // A negative n with 0 among the power's values: the base reaches a pole
      // or infinity, and only the values themselves are kept.
      Series c(size(), A::unknown());
      c[0] = c0;
      return c;
    }
    if (n <= kRepeatedProductLimit) {
      Series c = a;
      for (int i = 2; i <= n; ++i) c = product(c, a);
      return c;
    }
    // Square and multiply: about 2 log2(n) products instead of n - 1, each an
    // enclosure of the truncated series, so a huge exponent stays cheap.
    Series result;
    Series base = a;
    for (int m = n;;) {
      if (m & 1) result = result.empty() ? base : product(result, base);
      m >>= 1;
      if (m == 0) break;
      base = product(base, base);
    }
    return result;
  }
};

std::vector<double> point_series(const std::vector<Node>& tree, int index, const domain& box,
                                 int order) {
  const PointLeaf leaf(box);
  return Expander<double, PointLeaf>(tree, order, leaf).run(index);
}

std::vector<interval> interval_series(const std::vector<Node>& tree, int index, const taylor& u,
                                      int order) {
  const SeriesLeaf leaf(u);
  return Expander<interval, SeriesLeaf>(tree, order, leaf).run(index);
}

}  // namespace

std::vector<double> Taylor(const std::vector<Node>& tree, int index, const domain& box, int order) {
  return point_series(tree, index, box, order);
}

std::vector<interval> Taylor_ode(std::vector<Node> tree, int index, taylor u, int order) {
  return interval_series(tree, index, u, order);
}

std::vector<double> expression::taylor_f(const domain& box, int order) {
  return point_series(tree, root_of(tree), box, order);
}

std::vector<interval> expression::taylor_ode(taylor u, int order) {
  return interval_series(tree, root_of(tree), u, order);
}
