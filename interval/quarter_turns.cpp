#include "interval/detail/quarter_turns.h"

#include <mpfr.h>

using namespace interval_detail;

namespace interval_detail::quarter_turns_detail {
namespace {

// Working precision. A finite double x lies at least 2^-61 away from every nonzero
// multiple of pi/2, and |x * 2/pi| < 2^1024 is computed here with an absolute error
// below 2^-170, so its floor is exact.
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
void quarter_of(double x, mpfr_ptr n) {
  mpfr_const_pi(n, MPFR_RNDN);
  mpfr_ui_div(n, 2, n, MPFR_RNDN);
  mpfr_mul_d(n, n, x, MPFR_RNDN);
  mpfr_floor(n, n);
}

}  // namespace

quarter_turns locate_slowly(double lo, double hi) {
  // An interval wider than 2*pi crosses at least four multiples.
  if (!std::isfinite(lo) || !std::isfinite(hi) || hi - lo >= 7.0) return {0, 4};
  mpfr_number a;
  mpfr_number b;
  quarter_of(lo, a.get());
  quarter_of(hi, b.get());
  mpfr_sub(b.get(), b.get(), a.get(), MPFR_RNDN);  // exact: integers below 2^1025
  const long long crossed = mpfr_get_si(b.get(), MPFR_RNDN);
  // lo's quarter modulo 4: n - 4 * floor(n / 4), exact.
  mpfr_div_2ui(b.get(), a.get(), 2, MPFR_RNDN);
  mpfr_floor(b.get(), b.get());
  mpfr_mul_2ui(b.get(), b.get(), 2, MPFR_RNDN);
  mpfr_sub(a.get(), a.get(), b.get(), MPFR_RNDN);
  return from_counts(mpfr_get_si(a.get(), MPFR_RNDN), crossed);
}

}  // namespace interval_detail::quarter_turns_detail
