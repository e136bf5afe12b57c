#include "interval/quarter_turns.h"

#include <mpfr.h>

#include <cmath>

namespace {

constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;  // RN(2/pi)

// floor(x / (pi/2)) when a double computation settles it. t = x * RN(2/pi) is within
// |t| * 2^-51.9 of x * 2/pi, so t's floor is the exact one when t lies farther than
// |t| * 2^-48 from every integer; the differences below are exact in that range.
bool fast_quarter(double x, long long& n) {
  if (x == 0.0) {
    n = 0;
    return true;
  }
  if (!(std::fabs(x) <= 0x1p28)) return false;
  const double t = x * kTwoOverPi;
  const double f = std::floor(t);
  const double margin = std::fabs(t) * 0x1p-48;
  if (t - f <= margin || (f + 1.0) - t <= margin) return false;
  n = static_cast<long long>(f);
  return true;
}

// Working precision of the slow path. A finite double x lies at least 2^-61 away
// from every nonzero multiple of pi/2, and |x * 2/pi| < 2^1024 is computed here with
// an absolute error below 2^-170, so its floor is exact.
constexpr mpfr_prec_t kPrecision = 1200;

class mpfr_number {
 public:
  mpfr_number() { mpfr_init2(value_, kPrecision); }
  ~mpfr_number() { mpfr_clear(value_); }
  mpfr_number(const mpfr_number&) = delete;
  mpfr_number& operator=(const mpfr_number&) = delete;
  mpfr_ptr get() { return value_; }

 private:
  mpfr_t value_;
};

// n = floor(x / (pi/2)), exactly.
void slow_quarter(double x, mpfr_ptr n) {
  mpfr_const_pi(n, MPFR_RNDN);
  mpfr_ui_div(n, 2, n, MPFR_RNDN);
  mpfr_mul_d(n, n, x, MPFR_RNDN);
  mpfr_floor(n, n);
}

quarter_turns from_counts(long long first, long long crossed) {
  return {static_cast<int>(((first % 4) + 4) % 4), static_cast<int>(crossed < 4 ? crossed : 4)};
}

}  // namespace

quarter_turns locate_quarter_turns(double lo, double hi) {
  long long n_lo = 0;
  long long n_hi = 0;
  if (fast_quarter(lo, n_lo) && fast_quarter(hi, n_hi)) return from_counts(n_lo, n_hi - n_lo);
  // An interval wider than 2*pi crosses at least four multiples.
  if (!std::isfinite(lo) || !std::isfinite(hi) || hi - lo >= 7.0) return {0, 4};
  mpfr_number a;
  mpfr_number b;
  slow_quarter(lo, a.get());
  slow_quarter(hi, b.get());
  mpfr_sub(b.get(), b.get(), a.get(), MPFR_RNDN);  // exact: integers below 2^1025
  const long long crossed = mpfr_get_si(b.get(), MPFR_RNDN);
  // lo's quarter modulo 4: n - 4 * floor(n / 4), exact.
  mpfr_div_2ui(b.get(), a.get(), 2, MPFR_RNDN);
  mpfr_floor(b.get(), b.get());
  mpfr_mul_2ui(b.get(), b.get(), 2, MPFR_RNDN);
  mpfr_sub(a.get(), a.get(), b.get(), MPFR_RNDN);
  return from_counts(mpfr_get_si(a.get(), MPFR_RNDN), crossed);
}

bool reaches(const quarter_turns& q, int residue) {
  // The first k above lo's quarter with k = residue (mod 4) is first + d, d in 1..4.
  const int d = ((residue - q.first - 1) % 4 + 4) % 4 + 1;
  return d <= q.crossed;
}
