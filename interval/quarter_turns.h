// Where an interval lies relative to the multiples k*pi/2, the points at which
// sin, cos and tan change monotonicity or have a pole. Decided rigorously: a fast
// double computation where its error bound settles the answer, 1200-bit MPFR
// otherwise.
#ifndef INTERVAL_QUARTER_TURNS_H
#define INTERVAL_QUARTER_TURNS_H

struct quarter_turns {
  int first;    // floor(lo / (pi/2)) mod 4, in 0..3
  int crossed;  // how many k*pi/2 satisfy lo < k*pi/2 <= hi, capped at 4
};

// For lo <= hi (either may be infinite; an infinite bound crosses everything).
quarter_turns locate_quarter_turns(double lo, double hi);

// True when some k*pi/2 with lo < k*pi/2 <= hi has k = residue (mod 4).
bool reaches(const quarter_turns& q, int residue);

#endif
