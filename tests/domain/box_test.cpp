/*
 * Table-driven tests of the box type domain, a map from variable names to intervals, each case
 * named through SCOPED_TRACE so a failure in the shared loop says which row broke. They pin down
 * width, centre, the componentwise operations, scaling and inflation, direct sum, subset and
 * disjointness tests, dimensions, name order and printing. Several tables show the same rule: a
 * name one operand lacks is read as [0, 0], and the result keeps the receiver's names.
 * Disjointness is the one test that also checks the receiver afterwards, since it adds the
 * argument's missing names to it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "domain/domain.h"
#include "tests/support/boxes.h"

namespace {

// Expected width of a component unbounded above, such as [0, inf].
const double kInf = std::numeric_limits<double>::infinity();
// An empty component, which width skips, centre keeps empty and subset or disjoint treat as
// fitting anywhere.
const interval kEmpty = interval::empty();

TEST(Box, WidthIsTheLargestComponentWidthAndIgnoresEmptyOnes) {
  struct Case {
    const char* name;
    domain box;
    double width;
  };
  // Width is the largest component width: x [0, 1] and y [2, 5] give max(1, 3) = 3, and a box
  // whose only component is empty gives 0, as a box with no components does.
  const std::vector<Case> cases = {
      {"no components", {}, 0.0},
      {"largest wins", box_of({{"x", {0, 1}}, {"y", {2, 5}}}), 3.0},
      {"empty ignored", box_of({{"x", kEmpty}, {"y", {0, 2}}}), 2.0},
      {"only empty", box_of({{"x", kEmpty}}), 0.0},
      {"points", box_of({{"x", {4, 4}}}), 0.0},
      {"unbounded", box_of({{"x", {0, kInf}}}), kInf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.box.width(), c.width);
  }
}

TEST(Box, CenterIsTheBoxOfMidpoints) {
  struct Case {
    const char* name;
    domain box;
    domain center;
  };
  // The centre of the whole line is taken as 0, and an empty component stays empty while its
  // neighbour y [1, 2] becomes [1.5, 1.5].
  const std::vector<Case> cases = {
      {"ordinary", box_of({{"x", {0, 1}}}), box_of({{"x", {0.5, 0.5}}})},
      {"symmetric", box_of({{"x", {-2, 2}}}), box_of({{"x", {0, 0}}})},
      {"point", box_of({{"x", {3, 3}}}), box_of({{"x", {3, 3}}})},
      {"whole line", box_of({{"x", interval::entire()}}), box_of({{"x", {0, 0}}})},
      {"empty stays empty", box_of({{"x", kEmpty}, {"y", {1, 2}}}),
       box_of({{"x", kEmpty}, {"y", {1.5, 1.5}}})},
      {"no components", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(same_box(c.box.center(), c.center));
  }
}

TEST(Box, ComponentwiseOperationsFollowTheReceiversNamesAndPairMissingOnesWithZero) {
  using Op = std::function<domain(const domain&, const domain&)>;
  const Op plus = [](const domain& a, const domain& b) { return a + b; };
  const Op minus = [](const domain& a, const domain& b) { return a - b; };
  const Op meet = [](const domain& a, const domain& b) { return a.intersect(b); };
  const Op join = [](const domain& a, const domain& b) { return a.hull(b); };
  struct Case {
    const char* name;
    Op op;
    domain a;
    domain b;
    domain expected;
  };
  // First row: x is [0, 1] + [1, 1] = [1, 2]; y, missing from b, is [2, 3] + [0, 0]; z, missing
  // from a, is dropped. With a missing name, intersection meets [0, 0], so [1, 2] gives empty and
  // [-1, 2] gives [0, 0]; hull with [0, 0] turns [1, 2] into [0, 2].
  const std::vector<Case> cases = {
      {"sum, y paired with 0, z dropped", plus, box_of({{"x", {0, 1}}, {"y", {2, 3}}}),
       box_of({{"x", {1, 1}}, {"z", {7, 8}}}), box_of({{"x", {1, 2}}, {"y", {2, 3}}})},
      {"difference is interval subtraction", minus, box_of({{"x", {0, 1}}}),
       box_of({{"x", {0, 1}}}), box_of({{"x", {-1, 1}}})},
      {"difference keeps a missing name",
       minus,
       box_of({{"x", {0, 1}}}),
       {},
       box_of({{"x", {0, 1}}})},
      {"intersection with a missing name, 0 outside", meet, box_of({{"x", {1, 2}}}),
       box_of({{"y", {0, 5}}}), box_of({{"x", kEmpty}})},
      {"intersection with a missing name, 0 inside",
       meet,
       box_of({{"x", {-1, 2}}}),
       {},
       box_of({{"x", {0, 0}}})},
      {"intersection of apart components", meet, box_of({{"x", {0, 1}}}), box_of({{"x", {2, 3}}}),
       box_of({{"x", kEmpty}})},
      {"intersection of touching components", meet, box_of({{"x", {0, 1}}}),
       box_of({{"x", {1, 3}}}), box_of({{"x", {1, 1}}})},
      {"hull with a missing name", join, box_of({{"x", {1, 2}}}), {}, box_of({{"x", {0, 2}}})},
      {"hull with an empty component", join, box_of({{"x", kEmpty}}), box_of({{"x", {3, 4}}}),
       box_of({{"x", {3, 4}}})},
      {"no components", plus, {}, box_of({{"x", {0, 1}}}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(same_box(c.op(c.a, c.b), c.expected));
  }
}

TEST(Box, ScalingMultipliesEveryComponent) {
  EXPECT_TRUE(same_box(box_of({{"x", {-1, 3}}, {"y", {0, 1}}}) * 2.0,
                       box_of({{"x", {-2, 6}}, {"y", {0, 2}}})));
  // Scaling by an interval is interval multiplication: [1, 2] * [-1, 1] spans -2 to 2.
  EXPECT_TRUE(same_box(box_of({{"x", {1, 2}}}) * interval(-1, 1), box_of({{"x", {-2, 2}}})));
  EXPECT_TRUE(same_box(box_of({{"x", {1, 2}}}) * interval(0, 0), box_of({{"x", {0, 0}}})));
}

TEST(Box, InflateAddsTheSameIntervalToEveryComponent) {
  const domain box = box_of({{"x", {0, 1}}, {"y", {2, 2}}});
  EXPECT_TRUE(same_box(box.inflate(0.5), box_of({{"x", {-0.5, 1.5}}, {"y", {1.5, 2.5}}})));
  EXPECT_TRUE(same_box(box.inflate(0), box));
  // A negative amount shrinks each side: x [0, 1] would become [1, 0] and y [2, 2] would become
  // [3, 1], so both are expected empty.
  EXPECT_TRUE(same_box(box.inflate(-1), box_of({{"x", kEmpty}, {"y", kEmpty}})));
}

TEST(Box, DirectSumJoinsTheNamesAndTheArgumentWins) {
  const domain x = box_of({{"x", {0, 1}}});
  EXPECT_TRUE(
      same_box(x.direct_sum(box_of({{"y", {2, 3}}})), box_of({{"x", {0, 1}}, {"y", {2, 3}}})));
  // On a shared name the argument's interval replaces the receiver's.
  EXPECT_TRUE(same_box(x.direct_sum(box_of({{"x", {5, 6}}})), box_of({{"x", {5, 6}}})));
  EXPECT_TRUE(same_box(x.direct_sum({}), x));
}

TEST(Box, SubsetComparesTheReceiversComponentsOnly) {
  struct Case {
    const char* name;
    domain a;
    domain b;
    bool subset;
  };
  // A name the argument lacks stands for [0, 0], so [0, 1] is not inside it while [0, 0] is; names
  // only the argument has are never looked at.
  const std::vector<Case> cases = {
      {"no components", {}, box_of({{"x", {0, 1}}}), true},
      {"inside", box_of({{"x", {0, 1}}}), box_of({{"x", {0, 2}}}), true},
      {"sticks out", box_of({{"x", {0, 3}}}), box_of({{"x", {0, 2}}}), false},
      {"missing name is [0, 0]", box_of({{"x", {0, 1}}}), {}, false},
      {"[0, 0] in a missing name", box_of({{"x", {0, 0}}}), {}, true},
      {"extra names of the argument", box_of({{"x", {0, 1}}}),
       box_of({{"x", {0, 1}}, {"y", {5, 6}}}), true},
      {"empty component", box_of({{"x", kEmpty}}), box_of({{"x", {5, 6}}}), true},
      {"second name fails", box_of({{"x", {0, 1}}, {"y", {0, 9}}}),
       box_of({{"x", {0, 1}}, {"y", {0, 1}}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.subset(c.b), c.subset);
  }
}

TEST(Box, DisjointWalksTheArgumentsNamesAndAddsMissingOnesToTheReceiver) {
  struct Case {
    const char* name;
    domain a;
    domain b;
    bool disjoint;
    domain a_after;
  };
  const domain unit = box_of({{"x", {0, 1}}});
  // A missing name in the receiver is added as [0, 0] and then compared; [0, 0] meets [-1, 4] but
  // not [3, 4]. The walk stops at the first disjoint name, so z, which comes after x, is never
  // added.
  const std::vector<Case> cases = {
      {"touching", unit, box_of({{"x", {1, 2}}}), false, unit},
      {"apart", unit, box_of({{"x", {1.5, 2}}}), true, unit},
      {"no components", unit, {}, false, unit},
      {"missing name is [0, 0] and stays", unit, box_of({{"y", {3, 4}}}), true,
       box_of({{"x", {0, 1}}, {"y", {0, 0}}})},
      {"missing name holding 0", unit, box_of({{"y", {-1, 4}}}), false,
       box_of({{"x", {0, 1}}, {"y", {0, 0}}})},
      {"empty component", unit, box_of({{"x", kEmpty}}), true, unit},
      {"stops at the first disjoint name", unit, box_of({{"x", {5, 6}}, {"z", {0, 1}}}), true,
       unit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, since disjoint may add components to its receiver.
    domain a = c.a;
    EXPECT_EQ(a.disjoint(c.b), c.disjoint);
    EXPECT_TRUE(same_box(a, c.a_after));
  }
}

TEST(Box, DimensionsCountComponentsAndNonPoints) {
  const domain box = box_of({{"x", {0, 1}}, {"y", {2, 2}}, {"z", kEmpty}});
  EXPECT_EQ(box.dimension(), 3);
  EXPECT_EQ(box.topological_dimension(), 2);  // the empty component is not a point
  EXPECT_EQ(domain().dimension(), 0);
  EXPECT_EQ(domain().topological_dimension(), 0);
}

TEST(Box, VariablesAreInByteOrder) {
  domain box;
  box.intervals["y"] = interval(0, 1);
  box.intervals["x"] = interval(0, 1);
  box.intervals["X"] = interval(0, 1);
  // Inserted as y, x, X, yet listed by byte value: 'X' sorts before 'x'.
  EXPECT_EQ(box.variables(), (std::vector<std::string>{"X", "x", "y"}));
}

TEST(Box, OutPrintsOneLinePerComponent) {
  struct Case {
    const char* name;
    domain box;
    const char* text;
  };
  // Lines come in name order whatever order box_of was given, with three significant digits, so
  // 1/3 prints as 0.333.
  const std::vector<Case> cases = {
      {"two components", box_of({{"y", {0.25, 0.5}}, {"x", {0, 1}}}), "x[0, 1]\ny[0.25, 0.5]\n"},
      {"no components", {}, ""},
      {"special forms", box_of({{"a", kEmpty}, {"b", interval::entire()}}),
       "a[ EMPTY ]\nb[ ENTIRE ]\n"},
      {"three digits", box_of({{"x", {1.0 / 3, 2.0 / 3}}}), "x[0.333, 0.667]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // out writes on standard output, so it is captured to compare with the expected text.
    testing::internal::CaptureStdout();
    c.box.out();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
  }
}

}  // namespace
