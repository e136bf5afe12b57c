// A 256-bit MPFR number, the tests' independent reference for closed forms: enough
// to hold sums and products of a few doubles without rounding, and every function
// of MPFR correctly rounded at that precision.
#ifndef TESTS_SUPPORT_EXACT_H
#define TESTS_SUPPORT_EXACT_H

#include <mpfr.h>

#include "interval/interval.h"

class exact {
 public:
  exact() { mpfr_init2(v_, 256); }
  explicit exact(double d) : exact() { mpfr_set_d(v_, d, MPFR_RNDN); }
  exact(const exact& other) : exact() { mpfr_set(v_, other.v_, MPFR_RNDN); }
  exact& operator=(const exact& other) {
    mpfr_set(v_, other.v_, MPFR_RNDN);
    return *this;
  }
  ~exact() { mpfr_clear(v_); }

  friend exact operator+(const exact& a, const exact& b) { return apply(mpfr_add, a, b); }
  friend exact operator-(const exact& a, const exact& b) { return apply(mpfr_sub, a, b); }
  friend exact operator*(const exact& a, const exact& b) { return apply(mpfr_mul, a, b); }
  friend exact operator/(const exact& a, const exact& b) { return apply(mpfr_div, a, b); }
  friend bool operator<(const exact& a, const exact& b) { return mpfr_less_p(a.v_, b.v_) != 0; }

  using unary_op = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
  // f applied to this value, for MPFR's functions of one argument.
  exact map(unary_op f) const {
    exact r;
    f(r.v_, v_, MPFR_RNDN);
    return r;
  }
  static exact e_to(double d) { return exact(d).map(mpfr_exp); }
  static exact sine(double d) { return exact(d).map(mpfr_sin); }
  static exact cosine(double d) { return exact(d).map(mpfr_cos); }

  // Inside [lo, hi], with the exact comparison.
  bool within(double lo, double hi) const {
    return mpfr_cmp_d(v_, lo) >= 0 && mpfr_cmp_d(v_, hi) <= 0;
  }
  bool inside(const interval& x) const { return within(x.inf(), x.sup()); }
  double nearest() const { return mpfr_get_d(v_, MPFR_RNDN); }

 private:
  using binary_op = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
  static exact apply(binary_op op, const exact& a, const exact& b) {
    exact r;
    op(r.v_, a.v_, b.v_, MPFR_RNDN);
    return r;
  }
  mpfr_t v_;
};

#endif
