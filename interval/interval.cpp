#include "interval/interval.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <ostream>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double down(double x) {
  return std::isnan(x) ? -kInf : std::nextafter(x, -kInf);
}
double up(double x) {
  return std::isnan(x) ? kInf : std::nextafter(x, kInf);
}

// 0 * inf counts as 0: an interval bound of 0 stands for the point 0.
double mul0(double a, double b) {
  const double p = a * b;
  return std::isnan(p) ? 0.0 : p;
}

}  // namespace

interval::interval() : lo_(0.0), hi_(0.0) {}
interval::interval(double x) : interval(x, x) {}
interval::interval(double lo, double hi) : lo_(lo), hi_(hi) {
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
  return up(hi_ - lo_);
}
bool interval::isPoint() const {
  return lo_ == hi_;
}
bool interval::isEmpty() const {
  return std::isnan(lo_);
}
bool interval::isEntire() const {
  return lo_ == -kInf && hi_ == kInf;
}
bool interval::subset(const interval& o) const {
  return isEmpty() || (o.lo_ <= lo_ && hi_ <= o.hi_);
}
bool interval::disjoint(const interval& o) const {
  return !(o.lo_ <= hi_ && lo_ <= o.hi_);
}
interval interval::intersect(const interval& o) const {
  if (isEmpty() || o.isEmpty()) return empty();
  return interval(std::fmax(lo_, o.lo_), std::fmin(hi_, o.hi_));
}
interval interval::hull(const interval& o) const {
  if (isEmpty()) return o;
  if (o.isEmpty()) return *this;
  return interval(std::fmin(lo_, o.lo_), std::fmax(hi_, o.hi_));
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

interval operator+(const interval& a, const interval& b) {
  if (a.isEmpty() || b.isEmpty()) return interval::empty();
  return interval(down(a.inf() + b.inf()), up(a.sup() + b.sup()));
}
interval operator-(const interval& a, const interval& b) {
  return a + (-b);
}
interval operator-(const interval& a) {
  if (a.isEmpty()) return a;
  return interval(-a.sup(), -a.inf());
}
interval operator*(const interval& a, const interval& b) {
  if (a.isEmpty() || b.isEmpty()) return interval::empty();
  const double p[4] = {mul0(a.inf(), b.inf()), mul0(a.inf(), b.sup()), mul0(a.sup(), b.inf()),
                       mul0(a.sup(), b.sup())};
  double lo = p[0], hi = p[0];
  for (double v : p) {
    lo = std::fmin(lo, v);
    hi = std::fmax(hi, v);
  }
  if (lo == 0.0 && hi == 0.0) return interval(0.0);
  return interval(down(lo), up(hi));
}
interval operator/(const interval& a, const interval& b) {
  if (a.isEmpty() || b.isEmpty()) return interval::empty();
  if (b.inf() > 0.0 || b.sup() < 0.0) {
    const double inv_lo = down(1.0 / b.sup()), inv_hi = up(1.0 / b.inf());
    return a * interval(down(inv_lo), up(inv_hi));
  }
  return interval::entire();
}

interval sqrt(const interval& x) {
  if (x.isEmpty() || x.sup() < 0.0) return interval::empty();
  const double lo = x.inf() <= 0.0 ? 0.0 : std::fmax(0.0, down(std::sqrt(x.inf())));
  return interval(lo, up(std::sqrt(x.sup())));
}
interval exp(const interval& x) {
  if (x.isEmpty()) return x;
  return interval(std::fmax(0.0, down(down(std::exp(x.inf())))), up(up(std::exp(x.sup()))));
}
interval log(const interval& x) {
  if (x.isEmpty() || x.sup() < 0.0) return interval::empty();
  const double lo = x.inf() <= 0.0 ? -kInf : down(down(std::log(x.inf())));
  return interval(lo, up(up(std::log(x.sup()))));
}
interval sin(const interval& x) {
  return x.isEmpty() ? x : interval(-1.0, 1.0);
}
interval cos(const interval& x) {
  return x.isEmpty() ? x : interval(-1.0, 1.0);
}
interval tan(const interval& x) {
  return x.isEmpty() ? x : interval::entire();
}
interval atan(const interval& x) {
  if (x.isEmpty()) return x;
  return interval(down(down(std::atan(x.inf()))), up(up(std::atan(x.sup()))));
}
interval sinh(const interval& x) {
  if (x.isEmpty()) return x;
  return interval(down(down(down(std::sinh(x.inf())))), up(up(up(std::sinh(x.sup())))));
}
interval cosh(const interval& x) {
  if (x.isEmpty()) return x;
  const double m = std::fmax(std::cosh(x.inf()), std::cosh(x.sup()));
  double lo = 1.0;
  if (x.inf() > 0.0) lo = std::fmax(1.0, down(down(down(std::cosh(x.inf())))));
  if (x.sup() < 0.0) lo = std::fmax(1.0, down(down(down(std::cosh(x.sup())))));
  return interval(lo, up(up(up(m))));
}
interval power(const interval& x, int n) {
  if (x.isEmpty()) return x;
  if (n == 0) return interval(1.0);
  interval r(1.0);
  if (n > 0 && n % 2 == 0) {
    const double m = std::fmax(std::fabs(x.inf()), std::fabs(x.sup()));
    const double l = (x.inf() <= 0.0 && x.sup() >= 0.0)
                         ? 0.0
                         : std::fmin(std::fabs(x.inf()), std::fabs(x.sup()));
    const interval base(l, m);
    for (int i = 0; i < n; ++i) r *= base;
    return r;
  }
  const int m = n > 0 ? n : -n;
  for (int i = 0; i < m; ++i) r *= x;
  return n > 0 ? r : interval(1.0) / r;
}

std::ostream& operator<<(std::ostream& os, const interval& x) {
  if (x.isEmpty()) return os << "[ EMPTY ]";
  if (x.isEntire()) return os << "[ ENTIRE ]";
  if (x.inf() == -kInf && x.sup() == -DBL_MAX) return os << "[ -INFTY ]";
  if (x.inf() == DBL_MAX && x.sup() == kInf) return os << "[ +INFTY ]";
  const auto p = os.precision(3);
  os << "[" << x.inf() + 0.0 << ", " << x.sup() + 0.0 << "]";
  os.precision(p);
  return os;
}
