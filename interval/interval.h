// The toolkit's interval type: a closed interval of doubles with outward rounding,
// in extended mode. No operation throws; the empty interval and unbounded
// intervals are ordinary values. Every operation's result contains the exact image
// of every point of its operands. The floating-point rounding mode of the process
// is the same after every operation as before it.
#ifndef INTERVAL_INTERVAL_H
#define INTERVAL_INTERVAL_H

#include <iosfwd>
#include <string>

namespace interval_detail {
class interval_access;  // the library's own access to the bounds
}

class interval {
 public:
  // The point [0, 0].
  interval();
  // The point [x, x].
  interval(double x);
  // [lo, hi]; crossed bounds (lo > hi) or a NaN bound give the empty interval.
  interval(double lo, double hi);

  static interval empty();
  static interval entire();

  double inf() const;  // lower bound (NaN for the empty interval)
  double sup() const;  // upper bound (NaN for the empty interval)
  // Midpoint: the bound of a point interval; 0 for a symmetric interval
  // ([-inf, +inf] included); else 0.5*lo + 0.5*hi in round-to-nearest. NaN if empty.
  double mid() const;
  // sup - inf rounded upward (NaN for the empty interval).
  double width() const;
  bool isPoint() const;  // inf == sup
  bool isEmpty() const;
  bool isEntire() const;
  // Inclusion: this lies in other (the empty interval lies in every interval).
  bool subset(const interval& other) const;
  // True unless other.inf <= sup and inf <= other.sup (touching is not disjoint;
  // an empty operand is always disjoint).
  bool disjoint(const interval& other) const;
  // Empty if either operand is empty or they do not overlap.
  interval intersect(const interval& other) const;
  // Smallest interval holding both (the other operand if one is empty).
  interval hull(const interval& other) const;

  interval& operator+=(const interval& b);
  interval& operator-=(const interval& b);
  interval& operator*=(const interval& b);
  interval& operator/=(const interval& b);

 private:
  double lo_;
  double hi_;
  friend class interval_detail::interval_access;
};

// Arithmetic, correctly rounded outward (tightest enclosure of the exact result).
interval operator+(const interval& a, const interval& b);
interval operator-(const interval& a, const interval& b);
interval operator*(const interval& a, const interval& b);
// Extended division: a divisor containing 0 gives the whole line when the dividend
// contains 0 or 0 is interior to the divisor, a half-line when 0 is an end point;
// an empty operand gives the empty interval. Exceptions, where a tighter answer is
// known: the dividend [0, 0] over a divisor with a nonzero point gives [0, 0], and a
// dividend with 0 as an end point over a divisor with 0 as an end point gives the
// half-line from 0. The divisor [0, 0] gives [DBL_MAX, +inf] or [-inf, -DBL_MAX] by
// the sign of a dividend not containing 0.
interval operator/(const interval& a, const interval& b);
interval operator-(const interval& a);

// Elementary functions: each encloses the exact range over the argument restricted
// to the function's domain (log([-1, 2]) = [-inf, log 2], sqrt([-4, -1]) = empty;
// log of an interval meeting the domain only at 0 is [-inf, -DBL_MAX]); bounds are
// within a few ulps of the tightest enclosure (4 at most), overflow giving DBL_MAX
// and the infinite bound.
interval sin(const interval& x);
interval cos(const interval& x);
interval tan(const interval& x);  // whole line when the argument reaches a pole
interval atan(const interval& x);
interval sinh(const interval& x);
interval cosh(const interval& x);
interval exp(const interval& x);
interval log(const interval& x);
interval sqrt(const interval& x);  // correctly rounded outward
// Integer power t -> t^n over x: power(x, 0) = [1, 1], exact when representable,
// else within 3 ulps (n = 3) or tight. Empty stays empty. Negative n: the whole line
// when 0 is interior and n odd, a half-line when 0 is an end point; x = [0, 0] gives
// [0, +inf] for even n and [DBL_MAX, +inf] for odd n.
interval power(const interval& x, int n);

// The number a decimal text denotes, enclosed: the point when a double holds it,
// else the two doubles around it (the correctly rounded values down and up); a
// number beyond DBL_MAX gives [DBL_MAX, +inf], one below the least subnormal
// [0, 4.9e-324]. The text is an optional sign, digits with an optional point (at
// least one digit) and an optional exponent "e" or "E" with an optional sign and
// digits, nothing else (no blank, no "inf", no hexadecimal). Returns false and
// leaves out alone for any other text.
bool enclose_decimal(const std::string& text, interval& out);

// "[lo, hi]" at 3 significant digits in the general format (an infinite bound as
// "inf" / "-inf"), or "[ EMPTY ]", "[ -INFTY ]", "[ +INFTY ]", "[ ENTIRE ]"; the
// stream's precision and format flags are restored afterwards.
std::ostream& operator<<(std::ostream& os, const interval& x);

#endif
