// The interval type against MPFR and MPFI on random operands (fixed seed): zeros of
// both signs, subnormals, huge values, infinities, points near multiples of pi/2,
// point and empty intervals. Arithmetic and sqrt must give the tightest enclosure
// exactly; elementary functions and powers must contain the tightest enclosure and
// stay within 4 ulps of it.
#include <gtest/gtest.h>
#include <mpfi.h>
#include <mpfr.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "interval/interval.h"
#include "tests/interval/ulps.h"

namespace {

using interval_testing::same;
using interval_testing::within_ulps;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Random doubles drawn mostly from the places where rounding goes wrong.
class operand_source {
 public:
  explicit operand_source(unsigned seed) : rng_(seed) {}

  double value() {
    const double sign = coin() ? -1.0 : 1.0;
    switch (pick(12)) {
      case 0:
        return sign * 0.0;
      case 1:
        return sign * std::numeric_limits<double>::denorm_min() * static_cast<double>(1 + pick(4));
      case 2:  // any subnormal
        return sign * std::ldexp(unit(), -1022 - static_cast<int>(pick(52)));
      case 3: {
        const double specials[] = {DBL_MIN, 1.0, 2.0, 0.5, 3.0, DBL_MAX, kInf};
        return sign * specials[pick(7)];
      }
      case 4:  // any exponent
        return sign * std::ldexp(unit(), static_cast<int>(pick(2098)) - 1074);
      case 5:  // huge
        return sign * std::ldexp(unit(), 960 + static_cast<int>(pick(65)));
      case 6:  // tiny normal
        return sign * std::ldexp(unit(), -1021 + static_cast<int>(pick(70)));
      case 7:  // small integers: exact results
        return sign * static_cast<double>(pick(64));
      case 8:  // near a multiple of pi/2, a few ulps either side
        return sign * near_quarter_turn();
      default:  // moderate
        return sign * std::ldexp(unit(), static_cast<int>(pick(24)) - 12);
    }
  }

  // Empty, a point, or two sorted values.
  interval operand() {
    const unsigned kind = pick(20);
    if (kind == 0) return interval::empty();
    const double a = value();
    if (kind < 4 && std::isfinite(a)) return interval(a);
    const double b = coin() ? value() : a + std::ldexp(unit(), static_cast<int>(pick(12)) - 8);
    return a <= b ? interval(a, b) : interval(b, a);
  }

  unsigned pick(unsigned n) { return static_cast<unsigned>(rng_() % n); }

 private:
  bool coin() { return (rng_() & 1u) != 0; }
  double unit() { return std::uniform_real_distribution<double>(1.0, 2.0)(rng_); }

  double near_quarter_turn() {
    mpfr_t t;
    mpfr_init2(t, 200);
    mpfr_const_pi(t, MPFR_RNDN);
    mpfr_mul_ui(t, t, 1 + pick(coin() ? 8 : 1u << 20), MPFR_RNDN);
    mpfr_div_2ui(t, t, 1, MPFR_RNDN);
    double x = mpfr_get_d(t, MPFR_RNDN);
    mpfr_clear(t);
    for (unsigned i = pick(5); i > 0; --i) x = std::nextafter(x, coin() ? kInf : -kInf);
    return x;
  }

  std::mt19937_64 rng_;
};

std::string show(const interval& x) {
  std::ostringstream os;
  os.precision(17);
  if (x.isEmpty()) return "empty";
  os << '[' << std::hexfloat << x.inf() << ", " << x.sup() << ']';
  return os.str();
}

// 53-bit MPFR numbers and intervals with double bounds rounded the wanted way.
class big {
 public:
  big() { mpfr_init2(v_, 53); }
  ~big() { mpfr_clear(v_); }
  big(const big&) = delete;
  big& operator=(const big&) = delete;
  mpfr_ptr get() { return v_; }

 private:
  mpfr_t v_;
};

using mpfr_op = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// a op b rounded toward `rnd`, with 0 * inf = 0 (a zero bound is the real 0).
double bound(mpfr_op op, double a, double b, mpfr_rnd_t rnd) {
  if (op == mpfr_mul && (a == 0.0 || b == 0.0)) return 0.0;
  big x, y;
  mpfr_set_d(x.get(), a, MPFR_RNDN);
  mpfr_set_d(y.get(), b, MPFR_RNDN);
  op(x.get(), x.get(), y.get(), rnd);
  return mpfr_get_d(x.get(), rnd);
}

// Tightest hull of a op b over the bound pairs (for + and - the two matching pairs).
interval corners(mpfr_op op, const interval& a, const interval& b) {
  const double as[] = {a.inf(), a.sup()};
  const double bs[] = {b.inf(), b.sup()};
  double lo = kInf;
  double hi = -kInf;
  for (double x : as) {
    for (double y : bs) {
      // inf/inf is a limit of no bound pair that matters: the other pairs bound it.
      if (op == mpfr_div && std::isinf(x) && std::isinf(y)) continue;
      lo = std::fmin(lo, bound(op, x, y, MPFR_RNDD));
      hi = std::fmax(hi, bound(op, x, y, MPFR_RNDU));
    }
  }
  return interval(lo, hi);
}

interval oracle_add(const interval& a, const interval& b) {
  return interval(bound(mpfr_add, a.inf(), b.inf(), MPFR_RNDD),
                  bound(mpfr_add, a.sup(), b.sup(), MPFR_RNDU));
}

interval oracle_sub(const interval& a, const interval& b) {
  return interval(bound(mpfr_sub, a.inf(), b.sup(), MPFR_RNDD),
                  bound(mpfr_sub, a.sup(), b.inf(), MPFR_RNDU));
}

// Quotients by the nonzero points of b: when 0 is an end of b, the hull over b's
// other end, stretched to the infinity that points near 0 reach.
interval oracle_div(const interval& a, const interval& b) {
  const double bl = b.inf();
  const double bh = b.sup();
  if (bl > 0.0 || bh < 0.0) return corners(mpfr_div, a, b);
  const double al = a.inf();
  const double ah = a.sup();
  if (bl == 0.0 && bh == 0.0) {
    if (al > 0.0) return interval(kInf);
    if (ah < 0.0) return interval(-kInf);
    return interval::entire();
  }
  if (al == 0.0 && ah == 0.0) return interval(0.0);
  if (bl < 0.0 && bh > 0.0) return interval::entire();
  if (al < 0.0 && ah > 0.0) return interval::entire();
  const interval far = corners(mpfr_div, a, interval(bl == 0.0 ? bh : bl));
  // Signs of the quotients: those of a times that of b's nonzero side.
  const bool positive = (al >= 0.0) == (bl == 0.0);
  return positive ? interval(far.inf(), kInf) : interval(-kInf, far.sup());
}

using mpfi_fn = int (*)(mpfi_ptr, mpfi_srcptr);

// MPFI's enclosure at 53 bits, read back onto doubles outward.
interval mpfi_image(mpfi_fn f, const interval& x) {
  mpfi_t v;
  mpfi_init2(v, 53);
  mpfi_interv_d(v, x.inf(), x.sup());
  f(v, v);
  big l, r;
  mpfi_get_left(l.get(), v);
  mpfi_get_right(r.get(), v);
  mpfi_clear(v);
  return interval(mpfr_get_d(l.get(), MPFR_RNDD), mpfr_get_d(r.get(), MPFR_RNDU));
}

// The functions' domains: log and sqrt see only the nonnegative part.
interval oracle_function(mpfi_fn f, const interval& x) {
  if (x.isEmpty()) return x;
  if (f == mpfi_log || f == mpfi_sqrt) {
    const interval d = x.intersect(interval(0.0, kInf));
    if (d.isEmpty()) return d;
    if (f == mpfi_log && d.sup() == 0.0) return interval(-kInf);
    return mpfi_image(f, d);
  }
  return mpfi_image(f, x);
}

double power_bound(double t, int n, mpfr_rnd_t rnd) {
  big v;
  mpfr_set_d(v.get(), t + 0.0, MPFR_RNDN);
  mpfr_pow_si(v.get(), v.get(), n, rnd);
  return mpfr_get_d(v.get(), rnd);
}

// Range of t^n over x from the end points (and 0 when inside); for n < 0 only
// arguments away from 0, which the table tests cover.
interval oracle_power(const interval& x, int n) {
  if (x.isEmpty()) return x;
  std::vector<double> ts = {x.inf(), x.sup()};
  if (x.inf() < 0.0 && x.sup() > 0.0) ts.push_back(0.0);
  double lo = kInf;
  double hi = -kInf;
  for (double t : ts) {
    lo = std::fmin(lo, power_bound(t, n, MPFR_RNDD));
    hi = std::fmax(hi, power_bound(t, n, MPFR_RNDU));
  }
  return interval(lo, hi);
}

struct binary_case {
  const char* name;
  std::function<interval(const interval&, const interval&)> ours;
  std::function<interval(const interval&, const interval&)> oracle;
};

TEST(MpfrOracle, ArithmeticIsTheTightestEnclosure) {
  const std::vector<binary_case> ops = {
      {"+", [](const interval& a, const interval& b) { return a + b; }, oracle_add},
      {"-", [](const interval& a, const interval& b) { return a - b; }, oracle_sub},
      {"*", [](const interval& a, const interval& b) { return a * b; },
       [](const interval& a, const interval& b) { return corners(mpfr_mul, a, b); }},
      {"/", [](const interval& a, const interval& b) { return a / b; }, oracle_div},
  };
  operand_source src(20240611);
  for (const auto& op : ops) {
    int failures = 0;
    for (int i = 0; i < 20000 && failures < 5; ++i) {
      const interval a = src.operand();
      const interval b = src.operand();
      const interval got = op.ours(a, b);
      const interval want = (a.isEmpty() || b.isEmpty()) ? interval::empty() : op.oracle(a, b);
      if (!same(got, want)) {
        ++failures;
        ADD_FAILURE() << show(a) << ' ' << op.name << ' ' << show(b) << " = " << show(got)
                      << ", tightest " << show(want);
      }
    }
  }
}

TEST(MpfrOracle, SqrtIsTheTightestEnclosure) {
  operand_source src(7);
  for (int i = 0; i < 20000; ++i) {
    const interval x = src.operand();
    const interval got = sqrt(x);
    const interval want = oracle_function(mpfi_sqrt, x);
    ASSERT_TRUE(same(got, want)) << "sqrt " << show(x) << " = " << show(got) << ", tightest "
                                 << show(want);
  }
}

struct unary_case {
  const char* name;
  interval (*ours)(const interval&);
  mpfi_fn oracle;
};

TEST(MpfrOracle, FunctionsEncloseAndStayWithinFourUlps) {
  const unary_case fns[] = {
      {"exp", exp, mpfi_exp},    {"log", log, mpfi_log},    {"sin", sin, mpfi_sin},
      {"cos", cos, mpfi_cos},    {"tan", tan, mpfi_tan},    {"atan", atan, mpfi_atan},
      {"sinh", sinh, mpfi_sinh}, {"cosh", cosh, mpfi_cosh},
  };
  operand_source src(1788);
  for (const auto& f : fns) {
    int failures = 0;
    for (int i = 0; i < 4000 && failures < 5; ++i) {
      const interval x = src.operand();
      const interval got = f.ours(x);
      const interval want = oracle_function(f.oracle, x);
      if (!want.subset(got) || !within_ulps(got, want, 4)) {
        ++failures;
        ADD_FAILURE() << f.name << ' ' << show(x) << " = " << show(got) << ", tightest "
                      << show(want);
      }
    }
  }
}

TEST(MpfrOracle, PowersEncloseAndAreTightWhereOneOperationSuffices) {
  operand_source src(99);
  for (int i = 0; i < 20000; ++i) {
    const interval x = src.operand();
    const int n = static_cast<int>(src.pick(25)) - 12;
    const interval got = power(x, n);
    if (n < 0 && x.inf() <= 0.0 && x.sup() >= 0.0) continue;  // poles: table tests
    const interval want = n == 0 ? (x.isEmpty() ? x : interval(1.0)) : oracle_power(x, n);
    const bool tight_expected = n == 1 || n == 2 || n == -1 || n == 0;
    const bool ok =
        tight_expected ? same(got, want) : (want.subset(got) && within_ulps(got, want, 4));
    ASSERT_TRUE(ok) << "power(" << show(x) << ", " << n << ") = " << show(got) << ", tightest "
                    << show(want);
  }
}

}  // namespace

// Powers beyond the cube (n from 4 to 64) and beyond the reciprocal (n from -2 to
// -21): the tightest enclosure, bit for bit, on random operands
// of every sort and on bases whose powers lie within a hair of a double (1 + 2^-k,
// where the fast path must hand the rounding to MPFR) or on one (exact results).
TEST(MpfrOracle, PowersBeyondTheCubeAreTheTightestEnclosure) {
  operand_source src(4242);
  std::mt19937_64 rng(5);
  std::vector<double> near_exact;
  for (int k = 1; k <= 60; ++k) {
    near_exact.push_back(1.0 + std::ldexp(1.0, -k));
    near_exact.push_back(1.0 - std::ldexp(1.0, -k - 1));
    near_exact.push_back(std::ldexp(3.0, -k));
    near_exact.push_back(static_cast<double>(k));
  }
  const auto narrow = [&]() {
    // Short intervals near 0, as the quadrature's moments make them.
    const double a = std::ldexp(std::uniform_real_distribution<double>(-1.0, 1.0)(rng),
                                -static_cast<int>(rng() % 40));
    return interval(a, a + std::ldexp(std::fabs(a), -static_cast<int>(rng() % 30)));
  };
  int failures = 0;
  for (int i = 0; i < 60000 && failures < 5; ++i) {
    interval x;
    switch (i % 3) {
      case 0:
        x = src.operand();
        break;
      case 1:
        x = narrow();
        break;
      default: {
        const double t = near_exact[rng() % near_exact.size()] * ((rng() & 1u) ? -1.0 : 1.0);
        x = (rng() & 2u) ? interval(t) : interval(std::fmin(t, 0.5), std::fmax(t, 0.5));
        break;
      }
    }
    const int n =
        (i % 5 == 4) ? -2 - static_cast<int>(rng() % 20) : 4 + static_cast<int>(rng() % 61);
    if (n < 0 && x.inf() <= 0.0 && x.sup() >= 0.0) continue;  // poles: table tests
    const interval got = power(x, n);
    const interval want = oracle_power(x, n);
    if (!same(got, want)) {
      ++failures;
      ADD_FAILURE() << "power(" << show(x) << ", " << n << ") = " << show(got) << ", tightest "
                    << show(want);
    }
  }
}
