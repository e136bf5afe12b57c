#include "otbounds/methods/refine_pieces.h"

#include <algorithm>
#include <limits>

#include "otbounds/proofs/bounded.h"

namespace otbounds {

namespace {

// Sub-intervals per half-cell: the box-by-box bound exceeds the product's cost by
// about the cost's slope times h / kHalfPieces.
constexpr int kHalfPieces = 8;
const double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

hat_pieces::hat_pieces(const density_integral& f, const std::vector<hat_moments>& m, int n) {
  const double step = 1.0 / n;
  pieces_.resize(m.size());
  for (std::size_t k = 0; k < m.size(); ++k) {
    const double node = static_cast<double>(k) * step;
    const double w = lower_end(m[k].mass);
    for (int side = -1; side <= 1; side += 2) {
      if ((side < 0 && k == 0) || (side > 0 && k == m.size() - 1)) continue;
      for (int p = 0; p < kHalfPieces; ++p) {
        // Piece [t0, t1] of the half-cell, t measured from the node outwards; the
        // hat falls from 1 at the node to 0 at distance step, so its integral over
        // the piece is the length times its value at the piece's centre.
        const double t0 = step * p / kHalfPieces, t1 = step * (p + 1) / kHalfPieces;
        const double lo = side < 0 ? node - t1 : node + t0;
        const double hi = side < 0 ? node - t0 : node + t1;
        const interval hat =
            (interval(t1) - interval(t0)) *
            (interval(1.0) - (interval(t0) + interval(t1)) / interval(2.0) * interval(n));
        const interval mass = hat * f.range(lo, hi).intersect(interval(0.0, kInfinity));
        double upper = 1.0;
        if (w > 0.0 && bounded(mass)) upper = std::min(1.0, upper_end(mass / interval(w)));
        pieces_[k].push_back({lo, hi, upper});
      }
    }
  }
}

double product_cost_by_pieces(const refine_cost& cost, const std::vector<hat_pieces::piece>& px,
                              const std::vector<hat_pieces::piece>& py) {
  const auto span = [](const std::vector<hat_pieces::piece>& pieces) {
    double lo = kInfinity, hi = -kInfinity;
    for (const hat_pieces::piece& p : pieces) {
      lo = std::min(lo, p.lo);
      hi = std::max(hi, p.hi);
    }
    return interval(lo, hi);
  };
  const interval whole = cost.at(cost_part::value, span(px), span(py));
  if (!bounded(whole)) return kInfinity;
  const interval floor(whole.inf());
  interval sum(0.0);
  for (const hat_pieces::piece& a : px) {
    for (const hat_pieces::piece& b : py) {
      const interval c = cost.at(cost_part::value, interval(a.lo, a.hi), interval(b.lo, b.hi));
      if (!bounded(c)) return kInfinity;
      sum += interval(a.upper) * interval(b.upper) * (interval(c.sup()) - floor);
    }
  }
  return upper_end(floor + sum);
}

}  // namespace otbounds
