// The parts of the methods that several of them share: the table of methods, the
// split of a block of node pairs into quarters and the price of making a plan's
// margins exact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "interval/interval.h"
#include "lp/detail/network_simplex.h"
#include "otbounds/methods/block_quarters.h"
#include "otbounds/methods/margin_repair.h"
#include "otbounds/methods/method_table.h"

using namespace lp_detail;
using namespace otbounds;

namespace {

// Every name once, every fallback a method of the table that needs no proof (and
// every method that needs a proof or has limits given one), one
// choice of auto's when nothing is proved and one writer of the programme, both
// free of proofs.
TEST(OtboundsMethodTable, EntriesAreConsistent) {
  std::set<std::string> names;
  int otherwise = 0, writers = 0;
  for (const method_entry& m : method_table()) {
    SCOPED_TRACE(m.name);
    EXPECT_TRUE(names.insert(m.name).second);
    EXPECT_EQ(method_named(m.name), &m);
    if (m.fallback != nullptr) {
      const method_entry* f = method_named(m.fallback);
      ASSERT_NE(f, nullptr);
      EXPECT_FALSE(f->needs_proof);
      EXPECT_EQ(f->max_cost_records, 0u);
      EXPECT_TRUE(f->takes_normalised);
    }
    // Every method that can leave an end infinite under auto (one that needs a
    // proof or has limits) hands the problem to a method that needs neither.
    if (m.needs_proof || m.max_cost_records > 0 || !m.takes_normalised) {
      EXPECT_NE(m.fallback, nullptr);
    }
    if (m.auto_otherwise) {
      ++otherwise;
      EXPECT_FALSE(m.needs_proof);
    }
    if (m.writes_lp) {
      ++writers;
      EXPECT_FALSE(m.needs_proof);
    }
    // The excesses are built from the densities as given: a normalised problem
    // would need them divided by their masses first.
    if (m.needs_proof == coupling::antitone_of_excess) {
      EXPECT_FALSE(m.takes_normalised);
    }
    EXPECT_TRUE(m.run != nullptr);
  }
  EXPECT_EQ(otherwise, 1);
  EXPECT_EQ(writers, 1);
  EXPECT_EQ(method_named("auto"), nullptr);
  EXPECT_EQ(method_names(true), "grid, monotone, antitone, excess or refine");
  EXPECT_EQ(method_names(false), "grid, monotone, antitone, excess, refine");
}

// The quarters of every block up to 9 x 9 cover it exactly once, each non-empty
// and inside it, in the order low i low j, low i high j, high i low j, high i
// high j.
TEST(OtboundsBlockQuarters, CoverEachBlockExactlyOnceInOrder) {
  for (std::size_t rows = 1; rows <= 9; ++rows) {
    for (std::size_t columns = 1; columns <= 9; ++columns) {
      SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
      const std::size_t i0 = 3, j0 = 5;
      std::vector<int> seen(rows * columns, 0);
      std::vector<std::pair<std::size_t, std::size_t>> corners;
      int quarters = 0;
      for_each_quarter(i0, i0 + rows, j0, j0 + columns,
                       [&](std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
                         ++quarters;
                         EXPECT_LT(a0, a1);
                         EXPECT_LT(b0, b1);
                         corners.emplace_back(a0, b0);
                         for (std::size_t i = a0; i < a1; ++i) {
                           for (std::size_t j = b0; j < b1; ++j) {
                             ASSERT_TRUE(i >= i0 && i < i0 + rows && j >= j0 && j < j0 + columns);
                             ++seen[(i - i0) * columns + (j - j0)];
                           }
                         }
                       });
      for (int count : seen) EXPECT_EQ(count, 1);
      EXPECT_EQ(quarters, (rows > 1 ? 2 : 1) * (columns > 1 ? 2 : 1));
      for (std::size_t k = 1; k < corners.size(); ++k) EXPECT_LT(corners[k - 1], corners[k]);
      // A whole block at least 2 wide is never handed back whole: the search ends.
      if (rows * columns > 1) {
        EXPECT_GT(quarters, 1);
      }
    }
  }
}

// Margins of 3/4 and 1/4 (in units of the network's mass total) against true
// masses of at least 1/2 and 1/4 on one side, and equal to theirs on the other:
// a quarter may move, so the cost grows by at most 1/4 (max - min), enclosed.
TEST(OtboundsMarginRepair, AddsTheMassThatMayMoveTimesTheCostRange) {
  const auto total = static_cast<double>(kNetworkMassTotal);
  const std::vector<std::int64_t> ka = {3 * (kNetworkMassTotal / 4), kNetworkMassTotal / 4};
  const std::vector<std::int64_t> kb = {kNetworkMassTotal / 2, kNetworkMassTotal / 2};
  const std::vector<double> low_a = {0.5, 0.25};
  const std::vector<double> low_b = {0.5, 0.5};
  interval cost(1.0);
  add_margin_repair(cost, ka, low_a, kb, low_b, -1.0, 3.0);
  EXPECT_TRUE(interval(2.0).subset(cost)) << cost;  // 1 + (3/4 - 1/2) * (3 - (-1))
  EXPECT_LT(cost.width(), 1e-15);
  EXPECT_EQ(static_cast<double>(ka[0] + ka[1]), total);

  // Margins at or below the true masses move nothing: the cost is left as it was.
  interval same(1.0, 2.0);
  add_margin_repair(same, kb, low_b, kb, low_b, -1.0, 3.0);
  EXPECT_EQ(same.inf(), 1.0);
  EXPECT_EQ(same.sup(), 2.0);

  // A mass with no enclosure below (-inf) may move all of its margin's mass.
  interval open(0.0);
  add_margin_repair(open, ka, {-INFINITY, 0.25}, kb, low_b, 0.0, 1.0);
  EXPECT_TRUE(std::isinf(open.sup()));
}

}  // namespace
