#include "otbounds/methods/monotone_method.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "otbounds/methods/comonotone_integrand.h"
#include "otbounds/methods/phase_clock.h"
#include "otbounds/methods/separable_cost.h"
#include "otbounds/problem/distribution.h"

namespace otbounds {

// Why the refinement's result holds: every piece's enclosure holds
// (comonotone_integrand.h), the pieces always cover [0, 1] exactly once (a split
// replaces a piece by its two halves), and the total is their outward-rounded sum.

namespace {

// The first pieces are 2^kFirstLevels equal parts of [0, 1].
constexpr int kFirstLevels = 4;
// A split whose two halves keep more than this share of the parent's width has
// reached the resolution of the quantile enclosures.
constexpr double kNoProgress = 0.95;
// Splits in a row that may fail to narrow a piece before it leaves the heap: a
// first-order piece whose cost has a kink in its middle (|u| with u through 0)
// narrows only when its halves are split again.
constexpr int kIdleSplits = 2;
// Once there are this many pieces, each doubling of their number must shrink the
// total width below kStall times what it was, or the refinement stops: the
// quadrature shrinks it 8 times per doubling, so a smaller gain means the
// resolution of the quantile enclosures dominates.
constexpr std::size_t kStallCheckFrom = 1024;
constexpr double kStall = 0.7;
// Records evaluated at most by the refinement (compiled, a few nanoseconds each:
// seconds, not minutes): long texts get fewer pieces rather than minutes of work,
// while the driver's problem still gets the 65 536 pieces that --tol 1e-13 needs.
// A piece evaluates the cost and its derivatives a few times and each density a
// few dozen times (quantile steps).
constexpr double kQuadratureRecords = 2e9;
constexpr double kDensityEvaluationsPerPiece = 40.0;
// Splits between two readings of the clock.
constexpr std::size_t kPiecesPerClockReading = 256;

double total_width(const std::vector<piece>& pieces) {
  double w = 0.0;
  for (const piece& p : pieces) w += p.value.width();
  return w;
}

// Pairwise sum of the pieces' enclosures over [first, last): the outward rounding
// then grows with the depth of the sum, log2 of the number of pieces, rather
// than with the number of pieces.
interval pairwise_sum(const std::vector<piece>& pieces, std::size_t first, std::size_t last) {
  if (last - first == 1) return pieces[first].value;
  const std::size_t middle = first + (last - first) / 2;
  return pairwise_sum(pieces, first, middle) + pairwise_sum(pieces, middle, last);
}

// The enclosure of the whole integral.
interval total(const std::vector<piece>& pieces) {
  return pairwise_sum(pieces, 0, pieces.size());
}

// The adaptive refinement: the pieces, a heap of the ones worth splitting (widest
// first) and the running total of their widths.
class refinement {
  // Orders indices of pieces by width, for a heap with the widest on top.
  struct by_width {
    const std::vector<piece>* pieces;
    bool operator()(int a, int b) const {
      return (*pieces)[static_cast<std::size_t>(a)].value.width() <
             (*pieces)[static_cast<std::size_t>(b)].value.width();
    }
  };

 public:
  refinement(comonotone_integrand& integrand, const distribution& mu, const distribution& nu,
             double tol)
      : integrand_(integrand), mu_(mu), nu_(nu), tol_(tol), target_(tol) {
    const int first = 1 << kFirstLevels;
    std::vector<quantiles> grid(2 * first + 1);
    for (int k = 0; k <= 2 * first; ++k) grid[k] = quantiles_at(k / (2.0 * first));
    for (int k = 0; k < first; ++k) {
      piece p{k / static_cast<double>(first),
              (k + 1) / static_cast<double>(first),
              grid[2 * k],
              grid[2 * k + 1],
              grid[2 * k + 2],
              interval(),
              0};
      p.value = integrand_.enclose(p);
      pieces_.push_back(p);
    }
    heap_.resize(pieces_.size());
    for (std::size_t i = 0; i < heap_.size(); ++i) heap_[i] = static_cast<int>(i);
    std::make_heap(heap_.begin(), heap_.end(), wider());
    initial_ = total_width(pieces_);
    width_ = initial_;
  }

  // Refines until the width is below tol, no piece is worth splitting, the pieces
  // number max_pieces, the width stalls, or the run's time is up.
  void run(int max_pieces, progress_meter& progress) {
    pieces_.reserve(static_cast<std::size_t>(std::min(max_pieces, 1 << 16)));
    while (!done() && !heap_.empty() && static_cast<int>(pieces_.size()) < max_pieces) {
      // Reading the clock costs little next to a split, but not nothing.
      if (pieces_.size() % kPiecesPerClockReading == 0 && progress.seconds_left() <= 0.0) {
        out_of_time_ = true;
        break;
      }
      if (pieces_.size() >= checkpoint_pieces_) {
        width_ = total_width(pieces_);
        if (width_ > kStall * checkpoint_width_) {
          stalled_ = true;
          break;
        }
        checkpoint_width_ = width_;
        checkpoint_pieces_ *= 2;
      }
      if (!split_widest()) continue;
      if (initial_ > tol_ && width_ > 0.0) {
        progress.show("quadrature", std::log(initial_ / width_) / std::log(initial_ / tol_));
      }
    }
  }

  const std::vector<piece>& pieces() const { return pieces_; }
  // The width aimed at last, at most tol.
  double target() const { return target_; }
  // Why the refinement ended, when not by reaching the tolerance.
  bool exhausted() const { return heap_.empty() || stalled_; }
  // Whether the run's time limit stopped it.
  bool out_of_time() const { return out_of_time_; }

 private:
  quantiles quantiles_at(double t) const { return quantiles{mu_.quantile(t), nu_.quantile(t)}; }

  by_width wider() const { return by_width{&pieces_}; }

  // The running sum of widths only says when to look at the true sum; when the
  // rounding of that sum keeps it above tol, aim lower.
  bool done() {
    if (width_ >= target_) return false;
    width_ = total_width(pieces_);
    if (total(pieces_).width() < tol_) return true;
    target_ = width_ / 2;
    return false;
  }

  // Replaces the widest piece by its two halves; false when it is too short to
  // split, and leaves the heap for good.
  bool split_widest() {
    std::pop_heap(heap_.begin(), heap_.end(), wider());
    const int index = heap_.back();
    heap_.pop_back();
    const piece parent = pieces_[static_cast<std::size_t>(index)];
    const double tm = parent.ta + (parent.tb - parent.ta) / 2;
    const double t1 = parent.ta + (tm - parent.ta) / 2;
    const double t3 = tm + (parent.tb - tm) / 2;
    if (!(parent.ta < t1 && t1 < tm && tm < t3 && t3 < parent.tb)) return false;
    piece left{parent.ta, tm, parent.qa, quantiles_at(t1), parent.qm, interval(), 0};
    piece right{tm, parent.tb, parent.qm, quantiles_at(t3), parent.qb, interval(), 0};
    left.value = integrand_.enclose(left);
    right.value = integrand_.enclose(right);
    const double split = left.value.width() + right.value.width();
    // Halves that stay as wide as their ancestors for kIdleSplits + 1 splits in a
    // row leave the heap: the quantile enclosures, not the length of the piece,
    // limit them now. A width that is not a finite number never counts as
    // progress, so that such pieces leave the heap and the loop ends.
    const bool narrower = std::isfinite(split) && split <= kNoProgress * parent.value.width();
    left.idle = right.idle = narrower ? 0 : parent.idle + 1;
    const bool progressing = std::isfinite(split) && left.idle <= kIdleSplits;
    width_ += split - parent.value.width();
    if (!std::isfinite(width_)) width_ = total_width(pieces_) + split - parent.value.width();
    pieces_[static_cast<std::size_t>(index)] = left;
    pieces_.push_back(right);
    if (progressing) {
      heap_.push_back(index);
      std::push_heap(heap_.begin(), heap_.end(), wider());
      heap_.push_back(static_cast<int>(pieces_.size()) - 1);
      std::push_heap(heap_.begin(), heap_.end(), wider());
    }
    return true;
  }

  comonotone_integrand& integrand_;
  const distribution& mu_;
  const distribution& nu_;
  double tol_;
  double target_;
  std::vector<piece> pieces_;
  std::vector<int> heap_;
  double initial_ = 0.0;
  double width_ = 0.0;
  std::size_t checkpoint_pieces_ = kStallCheckFrom;
  double checkpoint_width_ = std::numeric_limits<double>::infinity();
  bool stalled_ = false;
  bool out_of_time_ = false;
};

// At most max_pieces, and no more than the budget of records allows for this
// integrand (at least 64).
int piece_budget(const comonotone_integrand& integrand, int max_pieces) {
  const double work_per_piece =
      4.0 * static_cast<double>(integrand.records()) +
      kDensityEvaluationsPerPiece *
          static_cast<double>(integrand.mu().records() + integrand.nu().records());
  return static_cast<int>(std::min(static_cast<double>(max_pieces),
                                   std::max(64.0, kQuadratureRecords / work_per_piece)));
}

}  // namespace

transport_bounds monotone_bounds(const transport_problem& problem, double tol,
                                 progress_meter& progress, int max_pieces,
                                 const difference_form* form) {
  transport_bounds result;
  result.method = "monotone";

  phase_clock clock(result.phases);
  if (separable(problem.cost)) {
    // Every coupling, the comonotone one too, costs the same: two integrals.
    clock.start("separable integrals");
    result.value = separable_value(problem);
    clock.stop();
    if (result.value.width() < tol) {
      result.resolution = 1;
      result.eps = tol;
      result.note =
          "the cost is a(x) + b(y): every coupling costs int c(x, 0) dmu + int c(0, y) dnu - "
          "c(0, 0), enclosed by the densities' quadrature";
      progress.level("separable integrals", result.value);
      progress.finish();
      return result;
    }
  }
  clock.start("distribution functions");
  progress.show("distribution functions", 0.0);
  comonotone_integrand integrand(problem, form);
  max_pieces = piece_budget(integrand, max_pieces);
  const distribution mu(integrand.mu());
  const distribution nu(integrand.nu());
  progress.show("distribution functions", 1.0);

  clock.start("quadrature");
  refinement r(integrand, mu, nu, tol);
  r.run(max_pieces, progress);
  const interval sum = total(r.pieces());
  result.value = sum;
  result.resolution = static_cast<int>(r.pieces().size());
  result.eps = std::min(tol, r.target());
  if (sum.width() < tol) {
    result.note = "width below the tolerance";
  } else if (r.out_of_time()) {
    result.note = "stopped at the time limit: the tolerance was not reached";
  } else if (r.exhausted()) {
    result.note = "the width cannot shrink further (resolution of the quantile enclosures)";
  } else {
    result.note = "stopped at the limit of pieces";
  }
  result.note += integrand.second_order()
                     ? "; second-order quadrature where both densities are positive"
                     : "; first-order quadrature (derivatives of the cost too large)";
  clock.stop();
  progress.level("quadrature", result.value);
  progress.finish();
  return result;
}

}  // namespace otbounds
