#include "mesh/mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "domain/domain.h"
#include "tests/support/boxes.h"

namespace {

const domain kUnitSquare = box_of({{"x", {0, 1}}, {"y", {0, 1}}});

TEST(Mesh, EmptyAndSingleCellMeshes) {
  const mesh none;
  EXPECT_TRUE(none.cells.empty());
  EXPECT_TRUE(same_box(none.box, domain()));
  EXPECT_TRUE(none.faces.empty());
  EXPECT_EQ(none.divisions, 0);

  const mesh single(kUnitSquare);
  EXPECT_TRUE(same_boxes(single.cells, {kUnitSquare}));
  EXPECT_TRUE(same_box(single.box, kUnitSquare));
  EXPECT_TRUE(same_boxes(single.faces, kUnitSquare.boundary()));
  EXPECT_EQ(single.divisions, 1);
}

TEST(Mesh, CutsEveryVariableOfPositiveWidthInNameOrder) {
  struct Case {
    const char* name;
    domain box;
    int n;
    std::vector<domain> cells;
  };
  const std::vector<Case> cases = {
      {"four pieces",
       box_of({{"x", {0, 1}}}),
       4,
       {box_of({{"x", {0, 0.25}}}), box_of({{"x", {0.25, 0.5}}}), box_of({{"x", {0.5, 0.75}}}),
        box_of({{"x", {0.75, 1}}})}},
      {"unit square, first name most significant",
       kUnitSquare,
       2,
       {box_of({{"x", {0, 0.5}}, {"y", {0, 0.5}}}), box_of({{"x", {0, 0.5}}, {"y", {0.5, 1}}}),
        box_of({{"x", {0.5, 1}}, {"y", {0, 0.5}}}), box_of({{"x", {0.5, 1}}, {"y", {0.5, 1}}})}},
      {"zero width is not cut",
       box_of({{"x", {0, 1}}, {"y", {2, 2}}}),
       3,
       {box_of({{"x", {0, 1.0 / 3}}, {"y", {2, 2}}}),
        box_of({{"x", {1.0 / 3, 2 * (1.0 / 3)}}, {"y", {2, 2}}}),
        box_of({{"x", {2 * (1.0 / 3), 3 * (1.0 / 3)}}, {"y", {2, 2}}})}},
      {"count 0", box_of({{"x", {0, 1}}}), 0, {}},
      {"negative count", box_of({{"x", {0, 1}}}), -2, {}},
      {"count 0, all points", box_of({{"y", {2, 2}}}), 0, {box_of({{"y", {2, 2}}})}},
      {"no variables", {}, 5, {domain()}},
      {"empty component cut into empty pieces",
       box_of({{"x", interval::empty()}}),
       2,
       {box_of({{"x", interval::empty()}}), box_of({{"x", interval::empty()}})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const mesh m(c.box, c.n);
    EXPECT_TRUE(same_boxes(m.cells, c.cells));
    EXPECT_TRUE(same_box(m.box, c.box));
    EXPECT_TRUE(same_boxes(m.faces, c.box.boundary()));
    EXPECT_EQ(m.divisions, c.n);
  }
}

TEST(Mesh, FacesAreLowerThenUpperPerVariable) {
  const mesh m(kUnitSquare, 2);
  EXPECT_TRUE(same_boxes(
      m.faces, {box_of({{"x", {0, 0}}, {"y", {0, 1}}}), box_of({{"x", {1, 1}}, {"y", {0, 1}}}),
                box_of({{"x", {0, 1}}, {"y", {0, 0}}}), box_of({{"x", {0, 1}}, {"y", {1, 1}}})}));
}

TEST(Mesh, ThirdsAreMultiplesOfTheRoundedStep) {
  const double s = 1.0 / 3;
  const mesh m(box_of({{"x", {0, 1}}}), 3);
  ASSERT_EQ(m.cells.size(), 3u);
  EXPECT_TRUE(same_box(m.cells[0], box_of({{"x", {0, s}}})));
  EXPECT_TRUE(same_box(m.cells[1], box_of({{"x", {s, 2 * s}}})));
  EXPECT_TRUE(same_box(m.cells[2], box_of({{"x", {2 * s, 3 * s}}})));
  EXPECT_EQ(3 * s, 1.0);
}

std::uint64_t bits(double d) {
  return std::bit_cast<std::uint64_t>(d);
}

TEST(Mesh, LastPieceEndsAtTheUpperBoundWhereNTimesStepPassesIt) {
  // 0.1 + 0.2 - 0.1 is not 0.2 in doubles: 3*step + lo lands above hi, and the
  // last cell ended there, outside the box. It ends at hi; every other bound is
  // j*step + lo as before.
  const double lo = 0.1, hi = 0.3;
  const double step = (hi - lo) / 3;
  ASSERT_GT(3 * step + lo, hi);
  const mesh m(box_of({{"x", {lo, hi}}}), 3);
  ASSERT_EQ(m.cells.size(), 3u);
  EXPECT_EQ(m.cells[2].intervals.at("x").sup(), hi);
  EXPECT_EQ(m.cells[2].intervals.at("x").inf(), 2 * step + lo);
  EXPECT_EQ(m.cells[1].intervals.at("x").inf(), step + lo);
}

// 49 * (1/49) rounds to 0.99999999999999989: the last cell still ends at 1, so
// the point 1 lies in a cell.
TEST(Mesh, LastPieceReachesTheUpperBoundWhereNTimesStepFallsShort) {
  const double step = 1.0 / 49;
  ASSERT_LT(49 * step, 1.0);
  const mesh m(box_of({{"x", {0, 1}}}), 49);
  ASSERT_EQ(m.cells.size(), 49u);
  EXPECT_EQ(m.cells[48].intervals.at("x").sup(), 1.0);
  EXPECT_EQ(m.cells[48].intervals.at("x").inf(), 48 * step);
}

// For every count up to 400 and boxes of several positions and widths, the cells
// of a one-variable mesh cover the box without gap and stay inside it: the first
// starts at lo, each starts where the one before ends (bit for bit), the last
// ends at hi exactly, and every other bound is j*step + lo in round-to-nearest
// (on the halved box, doubled back, for a box wider than DBL_MAX).
TEST(Mesh, CellsCoverTheBoxForEveryCount) {
  struct Box {
    const char* name;
    double lo;
    double hi;
  };
  const double most = std::numeric_limits<double>::max();
  const Box boxes[] = {
      {"unit", 0.0, 1.0},
      {"tenths", 0.1, 0.3},
      // n = 37 ended at 0.70000000000000007.
      {"0.1 to 0.7", 0.1, 0.7},
      {"wide", -3.0, 7.7},
      {"small lo", 1e-3, 2.5},
      {"negative", -1.0, -0.2},
      {"large", 1e6, 1e6 + 3.25},
      {"thin", 0.5, 0.5 + 1e-9},
      {"straddle", -0.7, 0.45},
      // n*step overflows: the last cell was [1.198e308, inf] for n = 3.
      {"0 to DBL_MAX", 0.0, most},
      {"-DBL_MAX to 0", -most, 0.0},
      // Wider than DBL_MAX: hi - lo overflows, and the cells were NaN (empty) or
      // [DBL_MAX, inf], outside the box.
      {"wider than DBL_MAX", -1e308, 1e308},
      {"every finite double", -most, most},
      {"lopsided, wider than DBL_MAX", -0.25e308, 1.7e308},
  };
  int past_hi = 0;
  int short_of_hi = 0;
  for (const Box& b : boxes) {
    const bool halved = std::isinf(b.hi - b.lo);
    for (int n = 1; n <= 400; ++n) {
      SCOPED_TRACE(std::string(b.name) + ", n = " + std::to_string(n));
      const mesh m(box_of({{"x", {b.lo, b.hi}}}), n);
      ASSERT_EQ(m.cells.size(), static_cast<std::size_t>(n));
      ASSERT_EQ(m.cells.front().intervals.at("x").inf(), b.lo);
      const double step = (b.hi - b.lo) / n;
      for (int j = 1; j < n; ++j) {
        const double lower = m.cells[j].intervals.at("x").inf();
        ASSERT_EQ(bits(lower), bits(m.cells[j - 1].intervals.at("x").sup()));
        ASSERT_LE(lower, m.cells[j].intervals.at("x").sup());
        ASSERT_GE(lower, b.lo);
        ASSERT_LE(lower, b.hi);
        if (!halved) {
          ASSERT_EQ(lower, j * step + b.lo);
        }
      }
      EXPECT_EQ(m.cells.back().intervals.at("x").sup(), b.hi);
      if (!halved) {
        const double formula = n * step + b.lo;
        if (formula > b.hi) ++past_hi;
        if (formula < b.hi) ++short_of_hi;
      }
    }
  }
  // The table reaches both mended cases many times.
  EXPECT_GE(past_hi, 20);
  EXPECT_GE(short_of_hi, 20);
}

// A variable with an infinite bound has no equal parts: the mesh has no cells and
// says so in one line, rather than cells of NaN bounds that leave the box
// uncovered.
TEST(Mesh, AnUnboundedVariableIsRefusedWithOneLine) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    domain box;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"half-line above", box_of({{"x", {0, inf}}}),
       "ERREUR: mesh: x in [0, inf] is unbounded and has no equal parts; no cells\n"},
      {"half-line below", box_of({{"x", {-inf, 0}}}),
       "ERREUR: mesh: x in [-inf, 0] is unbounded and has no equal parts; no cells\n"},
      {"whole line", box_of({{"x", interval::entire()}}),
       "ERREUR: mesh: x in [ ENTIRE ] is unbounded and has no equal parts; no cells\n"},
      {"second variable", box_of({{"x", {0, 1}}, {"y", {2, inf}}}),
       "ERREUR: mesh: y in [2, inf] is unbounded and has no equal parts; no cells\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    const mesh m(c.box, 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_TRUE(m.cells.empty());
    EXPECT_TRUE(same_box(m.box, c.box));
    EXPECT_EQ(m.divisions, 3);
  }
}

// Random meshes in one to three variables: with any bounds and counts 1 to 6, or
// with bounds on a grid of quarters and counts that are powers of two, where every
// step of the location arithmetic is exact.
struct RandomMesh {
  domain box;
  int n;
  std::vector<std::string> names;
};

std::vector<RandomMesh> random_meshes(bool exact_arithmetic) {
  std::mt19937_64 random(exact_arithmetic ? 78 : 77);
  std::uniform_real_distribution<double> bound(-3.0, 3.0);
  std::uniform_int_distribution<int> quarter(-32, 32);
  std::uniform_int_distribution<int> quarters_wide(1, 12);
  std::uniform_int_distribution<int> count(1, 6);
  std::uniform_int_distribution<int> doublings(0, 3);
  std::uniform_int_distribution<int> dims(1, 3);
  std::vector<RandomMesh> meshes;
  for (int k = 0; k < 40; ++k) {
    RandomMesh r;
    r.n = exact_arithmetic ? 1 << doublings(random) : count(random);
    const int d = dims(random);
    for (int v = 0; v < d; ++v) {
      double lo = 0, hi = 0;
      if (exact_arithmetic) {
        lo = quarter(random) / 4.0;
        hi = lo + quarters_wide(random) / 4.0;
      } else {
        lo = bound(random);
        hi = bound(random);
        if (lo > hi) std::swap(lo, hi);
      }
      const std::string name(1, static_cast<char>('a' + v));
      r.box.intervals[name] = interval(lo, hi);
      r.names.push_back(name);
    }
    meshes.push_back(r);
  }
  return meshes;
}

TEST(Mesh, NeighbouringCellsShareTheirBoundBitForBit) {
  for (const RandomMesh& r : random_meshes(false)) {
    const mesh m(r.box, r.n);
    const std::size_t d = r.names.size();
    ASSERT_EQ(m.cells.size(), static_cast<std::size_t>(std::pow(r.n, d)));
    // Along the k-th name in order, the next cell is n^(d-1-k) positions further.
    std::size_t stride = 1;
    for (std::size_t k = d; k-- > 0;) {
      const std::string& name = r.names[k];
      for (std::size_t c = 0; c < m.cells.size(); ++c) {
        const std::size_t piece = (c / stride) % static_cast<std::size_t>(r.n);
        const interval here = m.cells[c].intervals.at(name);
        if (piece == 0) {
          EXPECT_EQ(bits(here.inf()), bits(r.box.intervals.at(name).inf()));
        }
        if (piece + 1 == static_cast<std::size_t>(r.n)) continue;
        const interval next = m.cells[c + stride].intervals.at(name);
        EXPECT_EQ(bits(here.sup()), bits(next.inf())) << name << " cell " << c;
      }
      stride *= static_cast<std::size_t>(r.n);
    }
  }
}

TEST(Mesh, WhichOneFindsEveryCellFromItsLowerCornerWhenTheArithmeticIsExact) {
  for (const RandomMesh& r : random_meshes(true)) {
    const mesh m(r.box, r.n);
    for (std::size_t c = 0; c < m.cells.size(); ++c) {
      EXPECT_EQ(m.which_one(m.cells[c]), static_cast<int>(c))
          << exact_text(m.cells[c]) << " in " << exact_text(r.box) << " n=" << r.n;
    }
  }
}

TEST(Mesh, WhichOneRoundsLikeThePlainDoubleFormula) {
  // Cell 5 of [0, 1] in 7 starts at 5*s with s the double nearest 1/7; 5*s*7 rounds to
  // just below 5, so the floor locates that corner in cell 4.
  const mesh sevenths(box_of({{"x", {0, 1}}}), 7);
  const double s = 1.0 / 7;
  ASSERT_LT(5 * s * 7, 5.0);
  EXPECT_EQ(sevenths.which_one(sevenths.cells[5]), 4);
  EXPECT_EQ(sevenths.which_one(sevenths.cells[4]), 4);
}

TEST(Mesh, WhichOneReadsOnlyLowerBounds) {
  const mesh square(kUnitSquare, 2);
  const mesh cube(box_of({{"x", {0, 1}}, {"y", {0, 1}}, {"z", {0, 1}}}), 2);
  const mesh flat(box_of({{"x", {0, 1}}, {"y", {2, 2}}}), 3);
  // Where the plain formula overflows: hi - lo beyond DBL_MAX, (corner - lo)·n
  // beyond it.
  const mesh widest(box_of({{"x", {-1e308, 1e308}}}), 2);
  const double far = 1e306;
  const mesh far_cells(box_of({{"x", {0, far}}}), 1000);
  struct Case {
    const char* name;
    const mesh* m;
    domain corner;
    int position;
  };
  const std::vector<Case> cases = {
      {"(0.6, 0.2)", &square, box_of({{"x", {0.6, 0.6}}, {"y", {0.2, 0.2}}}), 2},
      {"(0.5, 0.5)", &square, box_of({{"x", {0.5, 0.5}}, {"y", {0.5, 0.5}}}), 3},
      {"(0, 0)", &square, box_of({{"x", {0, 0}}, {"y", {0, 0}}}), 0},
      {"(1, 0) names no cell", &square, box_of({{"x", {1, 1}}, {"y", {0, 0}}}), 4},
      {"upper bounds ignored", &square, box_of({{"x", {0.6, 99}}, {"y", {0.2, 0.3}}}), 2},
      {"missing name read as 0", &square, box_of({{"x", {0.6, 0.6}}}), 2},
      {"extra names ignored", &square,
       box_of({{"x", {0.6, 0.6}}, {"y", {0.7, 0.7}}, {"z", {5, 5}}}), 3},
      {"last cell of the cube", &cube,
       box_of({{"x", {0.6, 0.6}}, {"y", {0.6, 0.6}}, {"z", {0.6, 0.6}}}), 7},
      {"zero-width variable skipped", &flat, box_of({{"x", {0.5, 0.5}}, {"y", {7, 7}}}), 1},
      {"below the box", &square, box_of({{"x", {-0.3, 0}}, {"y", {0, 0}}}), -2},
      {"beyond the int range", &square, box_of({{"x", {1e300, 1e300}}, {"y", {0, 0}}}), -1},
      {"empty corner", &square, box_of({{"x", interval::empty()}, {"y", {0, 0}}}), -1},
      {"upper half of a box wider than DBL_MAX", &widest, box_of({{"x", {5e307, 5e307}}}), 1},
      {"lower half of a box wider than DBL_MAX", &widest, box_of({{"x", {-5e307, -5e307}}}), 0},
      {"(corner - lo)*n beyond DBL_MAX", &far_cells, box_of({{"x", {far / 2, far / 2}}}), 500},
      {"beyond a box wider than DBL_MAX", &widest, box_of({{"x", {1.7e308, 1.7e308}}}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.m->which_one(c.corner), c.position);
  }
}

// A variable of zero width after a cut one keeps every cell whole, so the mesh
// holds n cells, not n²: a count of 100 000 must not ask for room for 10^10 cells
// (about 480 GB, refused with std::bad_alloc) on the way. Faces are such boxes,
// so the boundary of a square meshed that finely is 4n cells.
TEST(Mesh, AFlatVariableAfterACutOneKeepsTheCountOfCells) {
  constexpr int n = 100000;
  mesh square(kUnitSquare, 1);
  square.divisions = n;
  struct Case {
    const char* name;
    std::function<mesh()> build;
    std::size_t cells;
  };
  const std::vector<Case> cases = {
      {"x cut, y flat",
       [] {
         return mesh(box_of({{"x", {0, 1}}, {"y", {2, 2}}}), n);
       },
       n},
      {"boundary of the square", [&square] { return square.boundary(); }, 4u * n},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const mesh m = c.build();
    ASSERT_EQ(m.cells.size(), c.cells);
    // Every cell is flat in one variable and one of the n pieces of [0, 1] in the
    // other; each run of n pieces starts at 0 and reaches 1, and each piece starts
    // where the one before ends, bit for bit.
    std::size_t wrong = 0;
    for (std::size_t k = 0; k < m.cells.size(); ++k) {
      const interval& x = m.cells[k].intervals.at("x");
      const interval& y = m.cells[k].intervals.at("y");
      const bool x_flat = x.inf() == x.sup();
      const interval& piece = x_flat ? y : x;
      const double start = k % n == 0 ? 0.0 : m.cells[k - 1].intervals.at(x_flat ? "y" : "x").sup();
      const bool last = k % n == n - 1;
      if (x_flat == (y.inf() == y.sup()) || piece.inf() != start || (last && piece.sup() < 1.0))
        ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(Mesh, CutByAnAbsentNameKeepsCellsWholeAndAddsTheName) {
  const mesh m(box_of({{"x", {0, 1}}}), 2);
  const mesh cut = m.cut("t", 3);
  EXPECT_TRUE(same_boxes(cut.cells, {box_of({{"t", {0, 0}}, {"x", {0, 0.5}}}),
                                     box_of({{"t", {0, 0}}, {"x", {0.5, 1}}})}));
  EXPECT_TRUE(same_boxes(m.cells, {box_of({{"x", {0, 0.5}}}), box_of({{"x", {0.5, 1}}})}));
  EXPECT_TRUE(same_box(cut.box, m.box));
  EXPECT_TRUE(same_boxes(cut.faces, m.faces));
  EXPECT_EQ(cut.divisions, 2);
}

TEST(Mesh, CutKeepsTheCellOrderAndCutsEachCellInPlace) {
  const mesh m(box_of({{"x", {0, 1}}}), 2);
  const mesh cut = m.cut("x", 2);
  EXPECT_TRUE(same_boxes(cut.cells, {box_of({{"x", {0, 0.25}}}), box_of({{"x", {0.25, 0.5}}}),
                                     box_of({{"x", {0.5, 0.75}}}), box_of({{"x", {0.75, 1}}})}));
}

TEST(Mesh, OutPrintsEveryCell) {
  const mesh m(kUnitSquare, 2);
  testing::internal::CaptureStdout();
  m.out();
  EXPECT_EQ(
      testing::internal::GetCapturedStdout(),
      "x[0, 0.5]\ny[0, 0.5]\nx[0, 0.5]\ny[0.5, 1]\nx[0.5, 1]\ny[0, 0.5]\nx[0.5, 1]\ny[0.5, 1]\n");
}

TEST(Neighbourhood, CellsThatShareAPointAreNeighbours) {
  mesh square(kUnitSquare, 2);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(square.voisin(i, j)) << i << ", " << j;
  }
  mesh line(box_of({{"x", {0, 1}}}), 4);
  EXPECT_TRUE(line.voisin(0, 1));
  EXPECT_TRUE(line.voisin(2, 1));
  EXPECT_FALSE(line.voisin(0, 2));
  EXPECT_FALSE(line.voisin(3, 0));
  // Positions outside the cells name no cell.
  EXPECT_FALSE(line.voisin(0, 4));
  EXPECT_FALSE(line.voisin(-1, 0));
}

TEST(Neighbourhood, CellIGainsTheNamesOfCellJ) {
  mesh m(box_of({{"x", {0, 1}}}));
  m.myinsert(mesh(box_of({{"x", {0.5, 2}}, {"y", {3, 4}}})));
  EXPECT_FALSE(m.voisin(0, 1));  // y: [0, 0] against [3, 4]
  EXPECT_TRUE(same_box(m.cells[0], box_of({{"x", {0, 1}}, {"y", {0, 0}}})));
}

TEST(Neighbourhood, BoundaryMeshesEveryFaceInOrder) {
  const mesh square(kUnitSquare, 2);
  const mesh edge = square.boundary();
  EXPECT_TRUE(same_boxes(
      edge.cells,
      {box_of({{"x", {0, 0}}, {"y", {0, 0.5}}}), box_of({{"x", {0, 0}}, {"y", {0.5, 1}}}),
       box_of({{"x", {1, 1}}, {"y", {0, 0.5}}}), box_of({{"x", {1, 1}}, {"y", {0.5, 1}}}),
       box_of({{"x", {0, 0.5}}, {"y", {0, 0}}}), box_of({{"x", {0.5, 1}}, {"y", {0, 0}}}),
       box_of({{"x", {0, 0.5}}, {"y", {1, 1}}}), box_of({{"x", {0.5, 1}}, {"y", {1, 1}}})}));
  EXPECT_TRUE(same_box(edge.box, domain()));
  EXPECT_TRUE(edge.faces.empty());
  EXPECT_EQ(edge.divisions, 2);

  for (int n : {1, 3, 7}) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(same_boxes(mesh(box_of({{"x", {0, 1}}}), n).boundary().cells,
                           {box_of({{"x", {0, 0}}}), box_of({{"x", {1, 1}}})}));
  }
  const mesh cube(box_of({{"x", {0, 1}}, {"y", {0, 1}}, {"z", {0, 1}}}), 3);
  EXPECT_EQ(cube.boundary().cells.size(), 2u * 3u * 9u);
}

TEST(Neighbourhood, MyinsertAppendsTheOtherCellsOnly) {
  mesh m(box_of({{"x", {0, 1}}}), 2);
  const mesh before = m;
  m.myinsert(mesh());
  EXPECT_TRUE(same_boxes(m.cells, before.cells));

  m.myinsert(mesh(box_of({{"x", {5, 7}}}), 2));
  EXPECT_TRUE(same_boxes(m.cells, {box_of({{"x", {0, 0.5}}}), box_of({{"x", {0.5, 1}}}),
                                   box_of({{"x", {5, 6}}}), box_of({{"x", {6, 7}}})}));
  EXPECT_TRUE(same_box(m.box, before.box));
  EXPECT_TRUE(same_boxes(m.faces, before.faces));
  EXPECT_EQ(m.divisions, 2);
}

TEST(Neighbourhood, WrappingIsTheHullOfTheListedCells) {
  const mesh square(kUnitSquare, 2);
  struct Case {
    const char* name;
    std::vector<int> list;
    domain hull;
  };
  const std::vector<Case> cases = {
      {"opposite corners", {0, 3}, kUnitSquare},
      {"one cell", {2}, square.cells[2]},
      {"repeated", {1, 1, 1}, square.cells[1]},
      {"two cells", {0, 1}, box_of({{"x", {0, 0.5}}, {"y", {0, 1}}})},
      {"empty list", {}, domain()},
      {"out of range ignored", {-1, 4, 1, 99}, square.cells[1]},
      {"nothing in range", {4, -3}, domain()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(same_box(square.wrapping(c.list), c.hull));
  }
}

}  // namespace
