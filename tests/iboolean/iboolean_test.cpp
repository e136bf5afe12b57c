/*
 * Checks the four-valued iboolean type: its construction, its and/or truth tables, the
 * non-symmetric Inter, negation and equality. CheckTable runs a binary operation over all 16
 * ordered pairs drawn from kValues and compares each result's ivalue with one cell of a 4 by 4
 * table. The tables are read row by left operand and column by right operand, in the order kValues
 * lists the enumerators.
 */
#include "iboolean/iboolean.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Fixes the index order of every table: 0 true, 1 false, 2 indeterminate, 3 empty.
constexpr std::array<IBOOLEAN, 4> kValues{ITRUE, IFALSE, IINDETERMINATE, IEMPTY};
constexpr IBOOLEAN T = ITRUE, F = IFALSE, I = IINDETERMINATE, E = IEMPTY;

using Table = std::array<std::array<IBOOLEAN, 4>, 4>;  // [a][b], enumeration order

// Runs op over every pair of values and compares with the expected table.
template <typename Op>
void CheckTable(const char* name, const Table& expected, Op op) {
  for (std::size_t a = 0; a < 4; ++a) {
    for (std::size_t b = 0; b < 4; ++b) {
      SCOPED_TRACE(testing::Message() << name << " a=" << a << " b=" << b);
      // Row a picks the left operand, so expected[1][2] is the answer for false op indeterminate.
      EXPECT_EQ(op(iboolean(kValues[a]), iboolean(kValues[b])).ivalue, expected[a][b]);
    }
  }
}

TEST(IBoolean, Construction) {
  EXPECT_EQ(iboolean().ivalue, IINDETERMINATE);
  // Pins the numeric ivalue of the bool constructors: true gives 0, false gives 1.
  EXPECT_EQ(iboolean(true).ivalue, 0);
  EXPECT_EQ(iboolean(false).ivalue, 1);
  for (IBOOLEAN v : kValues) {
    iboolean b(v);
    iboolean copy(b);
    EXPECT_EQ(copy.ivalue, v);
  }
}

TEST(IBoolean, Conjunction) {
  // false absorbs every column, while true && empty and empty && empty give indeterminate, not
  // empty.
  CheckTable("and", Table{{{T, F, I, I}, {F, F, F, F}, {I, F, I, I}, {I, F, I, I}}},
             [](iboolean a, iboolean b) { return a && b; });
}

TEST(IBoolean, Disjunction) {
  // In or, empty acts like false (false || empty and empty || empty are false); true absorbs every
  // column.
  CheckTable("or", Table{{{T, T, T, T}, {T, F, I, F}, {T, I, I, I}, {T, F, I, F}}},
             [](iboolean a, iboolean b) { return a || b; });
}

TEST(IBoolean, IntersectionIsNotSymmetric) {
  CheckTable("inter", Table{{{T, E, T, T}, {T, F, F, F}, {T, F, I, I}, {T, F, I, I}}},
             [](iboolean a, iboolean b) { return Inter(a, b); });
  EXPECT_EQ(Inter(ITRUE, IFALSE).ivalue, IEMPTY);
  EXPECT_EQ(Inter(IFALSE, ITRUE).ivalue, ITRUE);
}

TEST(IBoolean, NegationLeavesItsOperandAlone) {
  const std::array<IBOOLEAN, 4> expected{F, T, I, I};
  for (std::size_t k = 0; k < 4; ++k) {
    iboolean a(kValues[k]);
    EXPECT_EQ((!a).ivalue, expected[k]);
    EXPECT_EQ(a.ivalue, kValues[k]);
  }
  iboolean empty(IEMPTY);
  // Negating empty gives indeterminate, so a second negation does not bring empty back.
  iboolean once = !empty;
  EXPECT_EQ((!once).ivalue, IINDETERMINATE);
}

TEST(IBoolean, EqualityComparesEnumerators) {
  for (IBOOLEAN a : kValues) {
    for (IBOOLEAN b : kValues) {
      EXPECT_EQ(iboolean(a) == iboolean(b), a == b);
      EXPECT_EQ(iboolean(a) != iboolean(b), a != b);
    }
  }
  EXPECT_TRUE(iboolean() == iboolean(IINDETERMINATE));
}

}  // namespace
