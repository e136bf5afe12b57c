// The hats of the refine method on grids of any nodes: uniform ones whose nodes are
// powers-of-two fractions or rounded (k / 80), a perturbed one and a geometric one
// joined to a uniform one. Hat moments, the pieces' probabilities and the mass that
// the common part of two densities leaves to move are checked against closed forms
// of the integrals over the grids' actual double nodes, evaluated with MPFR at 256
// bits.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "expression/expression.h"
#include "interval/interval.h"
#include "otbounds/methods/node_grid.h"
#include "otbounds/methods/refine_common.h"
#include "otbounds/methods/refine_moments.h"
#include "otbounds/methods/refine_pieces.h"
#include "otbounds/problem/density_integral.h"
#include "otbounds/problem/transport_problem.h"
#include "tests/support/exact.h"
#include "tests/support/parsed_expression.h"

using namespace otbounds;

namespace {

testing::AssertionResult contains(const interval& bounds, const exact& value) {
  if (value.inside(bounds)) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "[" << bounds.inf() << ", " << bounds.sup() << "] misses " << value.nearest();
}

// ---------------------------------------------------------------------------
// Closed forms: a polynomial p, or p times e^x, integrated exactly (to 256 bits)
// between any two numbers.

using polynomial = std::vector<exact>;  // coefficients of 1, x, x^2, ...

polynomial times(const polynomial& p, const polynomial& q) {
  polynomial r(p.size() + q.size() - 1, exact(0.0));
  for (std::size_t i = 0; i < p.size(); ++i) {
    for (std::size_t j = 0; j < q.size(); ++j) r[i + j] = r[i + j] + p[i] * q[j];
  }
  return r;
}

exact value(const polynomial& p, const exact& x) {
  exact v(0.0);
  for (std::size_t i = p.size(); i-- > 0;) v = v * x + p[i];
  return v;
}

struct closed_form {
  polynomial p;
  bool exponential;  // the density is p(x) e^x

  closed_form times_by(const polynomial& q) const { return {times(p, q), exponential}; }

  exact integral(const exact& a, const exact& b) const {
    polynomial antiderivative(p.size() + 1, exact(0.0));
    if (!exponential) {
      for (std::size_t i = 0; i < p.size(); ++i) antiderivative[i + 1] = p[i] / exact(i + 1.0);
      return value(antiderivative, b) - value(antiderivative, a);
    }
    // (e^x q)' = e^x (q + q'): q = p - p' + p'' - ... has (e^x q)' = e^x p.
    polynomial derivative = p;
    for (double sign = 1; !derivative.empty(); sign = -sign) {
      for (std::size_t i = 0; i < derivative.size(); ++i) {
        antiderivative[i] = antiderivative[i] + exact(sign) * derivative[i];
      }
      polynomial next;
      for (std::size_t i = 1; i < derivative.size(); ++i)
        next.push_back(exact(i * 1.0) * derivative[i]);
      derivative = next;
    }
    const auto e = [](const exact& x) { return x.map(mpfr_exp); };
    return e(b) * value(antiderivative, b) - e(a) * value(antiderivative, a);
  }
};

polynomial poly(std::initializer_list<double> c) {
  polynomial p;
  for (double d : c) p.push_back(exact(d));
  return p;
}

// int h f, int h f (x - t_k), int h f (x - t_k)^2, int h f |x - t_k| over parts of
// the support of the hat h = h_k, not yet divided by the mass.
struct raw_moments {
  exact mass{0.0}, mean{0.0}, second{0.0}, absolute{0.0};
};

// Adds the moments over [lo, hi], which lies in the side of hat k between its node
// and the node far: there the hat is (x - far) / (node - far).
void add_side(const closed_form& f, double node, double far, const exact& lo, const exact& hi,
              raw_moments& sums) {
  const exact t(node), rise = t - exact(far);
  const closed_form weighted = f.times_by(polynomial{exact(0.0) - exact(far), exact(1.0)});
  const polynomial offset{exact(0.0) - t, exact(1.0)};
  const exact mean = weighted.times_by(offset).integral(lo, hi) / rise;
  sums.mass = sums.mass + weighted.integral(lo, hi) / rise;
  sums.mean = sums.mean + mean;
  sums.second = sums.second + weighted.times_by(times(offset, offset)).integral(lo, hi) / rise;
  sums.absolute = far > node ? sums.absolute + mean : sums.absolute - mean;
}

// The moments of hat k of the grid over the parts of its support inside the
// intervals where (all of [0, 1] when where is empty).
raw_moments hat_moments_exactly(const closed_form& f, const node_grid& grid, std::size_t k,
                                const std::vector<std::pair<exact, exact>>& where = {}) {
  raw_moments sums;
  for (std::size_t side = 0; side < 2; ++side) {
    if ((side == 0 && k == 0) || (side == 1 && k == grid.cells())) continue;
    const double far = side == 0 ? grid[k - 1] : grid[k + 1];
    const exact a(side == 0 ? far : grid[k]), b(side == 0 ? grid[k] : far);
    if (where.empty()) {
      add_side(f, grid[k], far, a, b, sums);
      continue;
    }
    for (const auto& [lo, hi] : where) {
      const exact from = a < lo ? lo : a, to = hi < b ? hi : b;
      if (from < to) add_side(f, grid[k], far, from, to, sums);
    }
  }
  return sums;
}

// ---------------------------------------------------------------------------
// The grids and the densities.

struct grid_case {
  const char* name;
  node_grid grid;
};

std::vector<grid_case> grids() {
  // Nodes k / 50 moved by up to 30 % of a cell, by a fixed pattern.
  std::vector<double> perturbed(51);
  for (int k = 0; k <= 50; ++k) {
    const double shift = k == 0 || k == 50 ? 0.0 : 0.03 * ((k * 37) % 21 - 10);
    perturbed[static_cast<std::size_t>(k)] = (k + shift) / 50;
  }
  // Ten cells of 0.02 on [0, 0.2], then forty growing by the factor 5^(1/40) to 1.
  std::vector<double> joined;
  for (int k = 0; k < 10; ++k) joined.push_back(0.2 * k / 10);
  for (int j = 0; j < 40; ++j) joined.push_back(0.2 * std::pow(5.0, j / 40.0));
  joined.push_back(1.0);
  return {{"uniform 64", node_grid::uniform(64)},
          {"uniform 80", node_grid::uniform(80)},
          {"perturbed 50", node_grid(perturbed)},
          {"uniform then geometric", node_grid(joined)}};
}

struct density_case {
  const char* text;
  const char* var;
  closed_form f;
  exact total;         // int_0^1 f
  double total_width;  // of the enclosure of the total from the hats' masses
  // Each hat's mass, mean and absolute moment are enclosed to less than width *
  // s^order, s the longer side of its support, and the second moment to one more s.
  double width;
  int order;
};

std::vector<density_case> densities() {
  // Polynomials of degree <= 2 have a constant f'': their expansions are exact
  // and only rounding widens them. For e^x the remainder f''([a, b]) h^3 / 48 of
  // a half-cell of length h is about e h^4 / 48, and more where it is divided by
  // the small mass of an end hat.
  const exact e = exact(1.0).map(mpfr_exp);
  return {{"1", "x", {poly({1}), false}, exact(1.0), 1e-12, 1e-12, 1},
          {"(3/2)*(1-y^2)", "y", {poly({1.5, 0, -1.5}), false}, exact(1.0), 1e-12, 1e-12, 1},
          {"3*(2*x-1)^2", "x", {poly({3, -12, 12}), false}, exact(1.0), 1e-12, 1e-12, 1},
          {"exp(x)", "x", {poly({1}), true}, e - exact(1.0), 1e-5, 0.3, 4}};
}

// ---------------------------------------------------------------------------

TEST(RefineHats, MomentsEncloseClosedForms) {
  for (const grid_case& g : grids()) {
    for (const density_case& d : densities()) {
      SCOPED_TRACE(std::string(g.name) + ", " + d.text);
      const std::vector<hat_moments> m = hat_moments_of(parsed(d.text), d.var, g.grid);
      ASSERT_EQ(m.size(), g.grid.size());
      for (std::size_t k = 0; k < m.size(); ++k) {
        SCOPED_TRACE(k);
        const raw_moments r = hat_moments_exactly(d.f, g.grid, k);
        EXPECT_TRUE(contains(m[k].mass, r.mass));
        EXPECT_TRUE(contains(m[k].mean, r.mean / r.mass));
        EXPECT_TRUE(contains(m[k].second, r.second / r.mass));
        EXPECT_TRUE(contains(m[k].absolute, r.absolute / r.mass));
        const double s = std::max(k > 0 ? g.grid.length(k - 1).sup() : 0.0,
                                  k < g.grid.cells() ? g.grid.length(k).sup() : 0.0);
        const double width = d.width * std::pow(s, d.order);
        EXPECT_LT(m[k].mass.width(), width);
        EXPECT_LT(m[k].mean.width(), width);
        EXPECT_LT(m[k].second.width(), width * s);
        EXPECT_LT(m[k].absolute.width(), width);
      }
    }
  }
}

TEST(RefineHats, MassesAddUpToTheTotal) {
  for (const grid_case& g : grids()) {
    for (const density_case& d : densities()) {
      SCOPED_TRACE(std::string(g.name) + ", " + d.text);
      interval total(0.0);
      for (const hat_moments& m : hat_moments_of(parsed(d.text), d.var, g.grid)) total += m.mass;
      EXPECT_TRUE(contains(total, d.total));
      EXPECT_LT(total.width(), d.total_width);
    }
  }
}

TEST(RefineHats, PiecesBoundTheirProbabilities) {
  for (const grid_case& g : grids()) {
    for (const density_case& d : densities()) {
      SCOPED_TRACE(std::string(g.name) + ", " + d.text);
      const density_integral f(parsed(d.text), d.var);
      const hat_pieces pieces(range_of(f), hat_moments_of(parsed(d.text), d.var, g.grid), g.grid);
      for (std::size_t k = 0; k < g.grid.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<hat_pieces::piece>& of = pieces.of(k);
        ASSERT_FALSE(of.empty());
        // The pieces cover the hat's support, one after the other.
        EXPECT_EQ(of.front().lo, g.grid.support(k).inf());
        EXPECT_EQ(of.back().hi, g.grid.support(k).sup());
        const exact mass = hat_moments_exactly(d.f, g.grid, k).mass;
        double sum = 0.0;
        for (std::size_t p = 0; p < of.size(); ++p) {
          if (p > 0) {
            EXPECT_EQ(of[p].lo, of[p - 1].hi);
          }
          EXPECT_LE(of[p].lo, of[p].hi);
          EXPECT_LE(of[p].upper, 1.0);
          const bool left = k > 0 && of[p].hi <= g.grid[k];
          const double far = left ? g.grid[k - 1] : g.grid[k + 1];
          raw_moments r;
          add_side(d.f, g.grid[k], far, exact(of[p].lo), exact(of[p].hi), r);
          EXPECT_FALSE(exact(of[p].upper) < r.mass / mass) << p;
          sum += of[p].upper;
        }
        // Far from 1 only where f varies much across a piece: near the zero of
        // 3 (2x - 1)^2 and near y = 1 for (3/2)(1 - y^2).
        EXPECT_LT(sum, 2.0);
      }
    }
  }
}

TEST(RefineHats, CommonPartLeavesTheExactMassToMove) {
  // f - g > 0 exactly on the intervals `above`, < 0 on the rest of [0, 1].
  const exact root = exact(1.0) / exact(3.0).map(mpfr_sqrt);  // 1 / sqrt 3
  const exact low = (exact(1.0) - root) / exact(2.0), high = (exact(1.0) + root) / exact(2.0);
  struct pair_case {
    const char* f;
    const char* g;
    closed_form difference;  // f - g
    std::vector<std::pair<exact, exact>> above;
  };
  const pair_case pairs[] = {
      // 4x - 2: m' = 1/2.
      {"2*x", "2-2*y", {poly({-2, 4}), false}, {{exact(0.5), exact(1.0)}}},
      // 12x^2 - 12x + 2, zero at (1 -+ 1/sqrt 3) / 2.
      {"3*(2*x-1)^2", "1", {poly({2, -12, 12}), false}, {{exact(0.0), low}, {high, exact(1.0)}}},
  };
  for (const pair_case& c : pairs) {
    std::vector<std::pair<exact, exact>> below;
    exact from(0.0);
    for (const auto& [lo, hi] : c.above) {
      if (from < lo) below.emplace_back(from, lo);
      from = hi;
    }
    if (from < exact(1.0)) below.emplace_back(from, exact(1.0));
    exact moved(0.0);
    for (const auto& [lo, hi] : c.above) moved = moved + c.difference.integral(lo, hi);
    const closed_form opposite = c.difference.times_by(poly({-1}));
    for (const grid_case& g : grids()) {
      SCOPED_TRACE(std::string(g.name) + ", " + c.f + " against " + c.g);
      const density_integral f(parsed(c.f), "x"), gy(parsed(c.g), "y");
      const std::vector<hat_moments> mf = hat_moments_of(parsed(c.f), "x", g.grid);
      const std::vector<hat_moments> mg = hat_moments_of(parsed(c.g), "y", g.grid);
      const common_split split = split_common(f, gy, mf, mg, g.grid);
      EXPECT_TRUE(contains(split.moved, moved));
      EXPECT_LT(split.moved.width(), 1e-5);
      ASSERT_EQ(split.x.size(), g.grid.size());
      ASSERT_EQ(split.y.size(), g.grid.size());
      interval total_x(0.0), total_y(0.0);
      for (std::size_t k = 0; k < g.grid.size(); ++k) {
        SCOPED_TRACE(k);
        total_x += split.x[k].mass;
        total_y += split.y[k].mass;
        const std::pair<const hat_moments&, raw_moments> sides[] = {
            {split.x[k], hat_moments_exactly(c.difference, g.grid, k, c.above)},
            {split.y[k], hat_moments_exactly(opposite, g.grid, k, below)}};
        for (const auto& [m, r] : sides) {
          EXPECT_TRUE(contains(m.mass, r.mass / moved));
          if (!(exact(0.0) < r.mass)) continue;
          EXPECT_TRUE(contains(m.mean, r.mean / r.mass));
          EXPECT_TRUE(contains(m.second, r.second / r.mass));
          EXPECT_TRUE(contains(m.absolute, r.absolute / r.mass));
        }
      }
      EXPECT_TRUE(contains(total_x, exact(1.0)));
      EXPECT_TRUE(contains(total_y, exact(1.0)));
    }
  }
}

}  // namespace
