// Where an interval lies relative to the multiples k*pi/2, the points at which
// sin, cos and tan change monotonicity or have a pole. Decided rigorously: a fast
// double computation where its error bound settles the answer, 1200-bit MPFR
// otherwise.
#ifndef INTERVAL_DETAIL_QUARTER_TURNS_H
#define INTERVAL_DETAIL_QUARTER_TURNS_H

#include <cmath>

namespace interval_detail {

struct quarter_turns {
  int first;    // floor(lo / (pi/2)) mod 4, in 0..3
  int crossed;  // how many k*pi/2 satisfy lo < k*pi/2 <= hi, capped at 4
};

namespace quarter_turns_detail {

// floor(x / (pi/2)) when a double computation settles it. t = x * RN(2/pi) is within
// |t| * 2^-51.9 of x * 2/pi, so t's floor is the exact one when t lies farther than
// |t| * 2^-48 from every integer; the differences below are exact in that range.
inline bool fast_quarter(double x, long long& n) {
  constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;  // RN(2/pi)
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

inline quarter_turns from_counts(long long first, long long crossed) {
  return {static_cast<int>(((first % 4) + 4) % 4), static_cast<int>(crossed < 4 ? crossed : 4)};
}

// The exact answer with MPFR, for end points the fast computation leaves open.
quarter_turns locate_slowly(double lo, double hi);

}  // namespace quarter_turns_detail

// For lo <= hi (either may be infinite; an infinite bound crosses everything).
inline quarter_turns locate_quarter_turns(double lo, double hi) {
  long long n_lo = 0;
  long long n_hi = 0;
  if (quarter_turns_detail::fast_quarter(lo, n_lo) &&
      quarter_turns_detail::fast_quarter(hi, n_hi)) {
    return quarter_turns_detail::from_counts(n_lo, n_hi - n_lo);
  }
  return quarter_turns_detail::locate_slowly(lo, hi);
}

// True when some k*pi/2 with lo < k*pi/2 <= hi has k = residue (mod 4).
inline bool reaches(const quarter_turns& q, int residue) {
  // The first k above lo's quarter with k = residue (mod 4) is first + d, d in 1..4.
  const int d = ((residue - q.first - 1) % 4 + 4) % 4 + 1;
  return d <= q.crossed;
}

}  // namespace interval_detail

#endif
