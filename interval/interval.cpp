#include "interval/interval.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <ostream>

#include "interval/detail/interval_access.h"
#include "interval/detail/rounding.h"

using namespace interval_detail;

using rounding::add_down;
using rounding::add_up;
using rounding::div_down;
using rounding::div_up;
using rounding::mul_down;
using rounding::mul_up;

namespace {
interval make(double lo, double hi) {
  return interval_access::make(lo, hi);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

interval::interval() : lo_(0.0), hi_(0.0) {}

interval::interval(double x) : interval(x, x) {}

// Bounds are kept as lo <= DBL_MAX and hi >= -DBL_MAX: an infinite point is stored as
// the half-line that holds it ([DBL_MAX, +inf] or [-inf, -DBL_MAX]), so no bound sum
// or product ever meets inf - inf. A zero bound is stored as +0.
interval::interval(double lo, double hi) : lo_(lo + 0.0), hi_(hi + 0.0) {
  if (!(lo <= hi)) {
    lo_ = hi_ = kNaN;
    return;
  }
  if (lo_ == kInf) lo_ = DBL_MAX;
  if (hi_ == -kInf) hi_ = -DBL_MAX;
}

interval interval::empty() {
  return interval(kNaN, kNaN);
}
interval interval::entire() {
  return interval(-kInf, kInf);
}

double interval::inf() const {
  return lo_;
}
double interval::sup() const {
  return hi_;
}

double interval::mid() const {
  if (isEmpty()) return kNaN;
  if (lo_ == hi_) return lo_;
  if (lo_ == -hi_) return 0.0;
  return 0.5 * lo_ + 0.5 * hi_;
}

double interval::width() const {
  if (isEmpty()) return kNaN;
  return add_up(hi_, -lo_);
}

bool interval::isPoint() const {
  return lo_ == hi_;
}
bool interval::isEmpty() const {
  return lo_ != lo_;
}
bool interval::isEntire() const {
  return lo_ == -kInf && hi_ == kInf;
}

bool interval::subset(const interval& other) const {
  return isEmpty() || (other.lo_ <= lo_ && hi_ <= other.hi_);
}

bool interval::disjoint(const interval& other) const {
  return !(other.lo_ <= hi_ && lo_ <= other.hi_);
}

interval interval::intersect(const interval& other) const {
  if (isEmpty() || other.isEmpty()) return empty();
  return interval(lo_ > other.lo_ ? lo_ : other.lo_, hi_ < other.hi_ ? hi_ : other.hi_);
}

interval interval::hull(const interval& other) const {
  if (isEmpty()) return other;
  if (other.isEmpty()) return *this;
  return interval(lo_ < other.lo_ ? lo_ : other.lo_, hi_ > other.hi_ ? hi_ : other.hi_);
}

interval& interval::operator+=(const interval& b) {
  return *this = *this + b;
}
interval& interval::operator-=(const interval& b) {
  return *this = *this - b;
}
interval& interval::operator*=(const interval& b) {
  return *this = *this * b;
}
interval& interval::operator/=(const interval& b) {
  return *this = *this / b;
}

// No bound sum meets inf - inf (lower bounds are never +inf, upper bounds never
// -inf), so a NaN sum comes only from an empty operand and gives the empty result.
interval operator+(const interval& a, const interval& b) {
  return make(add_down(a.inf(), b.inf()), add_up(a.sup(), b.sup()));
}

interval operator-(const interval& a, const interval& b) {
  return make(add_down(a.inf(), -b.sup()), add_up(a.sup(), -b.inf()));
}

interval operator-(const interval& a) {
  return make(-a.sup(), -a.inf());
}

// Bounds chosen by the signs of the operands, so that each end of the result is a
// single product of bounds (0 * inf counting as 0).
ROUNDING_FAST_CLONES interval operator*(const interval& a, const interval& b) {
  if (a.isEmpty() || b.isEmpty()) return interval::empty();
  const double al = a.inf(), ah = a.sup(), bl = b.inf(), bh = b.sup();
  if (al >= 0.0) {
    if (bl >= 0.0) return make(mul_down(al, bl), mul_up(ah, bh));
    if (bh <= 0.0) return make(mul_down(ah, bl), mul_up(al, bh));
    return make(mul_down(ah, bl), mul_up(ah, bh));
  }
  if (ah <= 0.0) {
    if (bl >= 0.0) return make(mul_down(al, bh), mul_up(ah, bl));
    if (bh <= 0.0) return make(mul_down(ah, bh), mul_up(al, bl));
    return make(mul_down(al, bh), mul_up(al, bl));
  }
  if (bl >= 0.0) return make(mul_down(al, bh), mul_up(ah, bh));
  if (bh <= 0.0) return make(mul_down(ah, bl), mul_up(al, bl));
  const double l1 = mul_down(al, bh), l2 = mul_down(ah, bl);
  const double h1 = mul_up(al, bl), h2 = mul_up(ah, bh);
  return make(l1 < l2 ? l1 : l2, h1 > h2 ? h1 : h2);
}

ROUNDING_FAST_CLONES interval operator/(const interval& a, const interval& b) {
  if (a.isEmpty() || b.isEmpty()) return interval::empty();
  const double al = a.inf(), ah = a.sup(), bl = b.inf(), bh = b.sup();
  if (bl > 0.0) {
    if (al >= 0.0) return make(div_down(al, bh), div_up(ah, bl));
    if (ah <= 0.0) return make(div_down(al, bl), div_up(ah, bh));
    return make(div_down(al, bl), div_up(ah, bl));
  }
  if (bh < 0.0) {
    if (al >= 0.0) return make(div_down(ah, bh), div_up(al, bl));
    if (ah <= 0.0) return make(div_down(ah, bl), div_up(al, bh));
    return make(div_down(ah, bh), div_up(al, bh));
  }
  // The divisor holds 0. Quotients by its nonzero points: 0 for a zero dividend, a
  // half-line starting at a/bh or a/bl when 0 is an end of the divisor and the
  // dividend keeps one sign, the whole line otherwise.
  if (bl == 0.0 && bh == 0.0) {
    // No nonzero divisor at all: the extended mode's limits +-infinity.
    if (al > 0.0) return interval(kInf);
    if (ah < 0.0) return interval(-kInf);
    return interval::entire();
  }
  if (al == 0.0 && ah == 0.0) return a;
  if (bl == 0.0) {
    if (al >= 0.0) return make(div_down(al, bh), kInf);
    if (ah <= 0.0) return interval(-kInf, div_up(ah, bh));
  } else if (bh == 0.0) {
    if (al >= 0.0) return interval(-kInf, div_up(al, bl));
    if (ah <= 0.0) return make(div_down(ah, bl), kInf);
  }
  return interval::entire();
}

std::ostream& operator<<(std::ostream& os, const interval& x) {
  if (x.isEmpty()) return os << "[ EMPTY ]";
  if (x.isEntire()) return os << "[ ENTIRE ]";
  if (x.inf() == -kInf && x.sup() == -DBL_MAX) return os << "[ -INFTY ]";
  if (x.inf() == DBL_MAX && x.sup() == kInf) return os << "[ +INFTY ]";
  // Both bounds in the general format at 3 significant digits; the stream's own
  // settings come back afterwards.
  const std::streamsize precision = os.precision(3);
  const std::ios_base::fmtflags flags = os.flags();
  os.unsetf(std::ios_base::floatfield);
  os << '[' << x.inf() << ", " << x.sup() << ']';
  os.flags(flags);
  os.precision(precision);
  return os;
}
