// The centred form: documented enclosures, containment of sampled values on
// random expressions and boxes, and tightness against the natural enclosure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "domain/domain.h"
#include "tests/support/boxes.h"
#include "tests/support/mpfi_reference.h"
#include "tests/support/random_tree_symbolic.h"
#include "tests/support/same_tree.h"

namespace {

struct Case {
  const char* source;
  domain box;
  interval expected;
};

TEST(CentredForm, DocumentedEnclosures) {
  const Case cases[] = {
      // f(2) = 4, f'([1, 3]) = [2, 6], delta [-1, 1].
      {"x^2", box_of({{"x", interval(1, 3)}}), interval(-2, 10)},
      {"1", box_of({{"x", interval(-5, 7)}}), interval(1, 1)},
      {"1", domain(), interval(1, 1)},
      {"x+y", box_of({{"x", interval(0, 2)}, {"y", interval(0, 2)}}), interval(0, 4)},
      // Extra components change nothing.
      {"x+y", box_of({{"x", interval(0, 2)}, {"y", interval(0, 2)}, {"z", interval(5, 9)}}),
       interval(0, 4)},
      // A point box: every delta is [0, 0], the result is f(c).
      {"x*y+sin(x)", box_of({{"x", interval(0, 0)}, {"y", interval(3, 3)}}), interval(0, 0)},
      // A variable the box lacks is [0, 0] at the centre and has a zero delta.
      {"x*y", box_of({{"x", interval(0, 1)}}), interval(0, 0)},
      // f(2, 0) = 4; in x: [-1, 1] * 2*([1, 3] - 0) = [-6, 6]; in y the delta is [0, 0].
      {"(x-y)^2", box_of({{"x", interval(1, 3)}, {"y", interval(0, 0)}}), interval(-2, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " over " + exact_text(c.box));
    expression e(c.source);
    const expression before = e;
    const domain box = c.box;
    EXPECT_TRUE(same_interval(e.forme_centre(box), c.expected));
    EXPECT_EQ(e.text, before.text);
    EXPECT_TRUE(same_tree(e.tree, before.tree));
    EXPECT_TRUE(same_box(box, c.box));
  }
}

// No tree: the natural enclosure knows nothing, and there is no variable to add.
TEST(CentredForm, EmptyTreeGivesTheWholeLine) {
  expression empty;
  EXPECT_TRUE(empty.forme_centre(box_of({{"x", interval(0, 1)}})).isEntire());
}

// The member variables is not kept in step with the tree: a derivative's is empty,
// and a tree assigned by hand keeps whatever set was there. The centred form must
// still correct for every variable the tree reads: the values at the corners and
// the middle of the box (MPFI at 256 bits) lie in it.
TEST(CentredForm, EnclosesWhateverTheVariableSetHolds) {
  struct Stale {
    const char* source;
    const char* derived_by;  // "" for the tree of source assigned to a fresh expression
    domain box;
  };
  const Stale cases[] = {
      // 3x^2 over [0, 1] ranges over [0, 3]; f(c) alone is 0.75.
      {"x^3", "x", box_of({{"x", interval(0, 1)}})},
      {"x*y^2", "y", box_of({{"x", interval(1, 2)}, {"y", interval(-1, 3)}})},
      {"sin(x)*y", "x", box_of({{"x", interval(-1, 2)}, {"y", interval(0.5, 4)}})},
      {"exp(x)-y*y", "", box_of({{"x", interval(-1, 1)}, {"y", interval(2, 3)}})},
  };
  for (const Stale& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " by '" + c.derived_by + "' over " + exact_text(c.box));
    const expression source(c.source);
    expression e;
    if (*c.derived_by != '\0') {
      e = expression(source).derive(c.derived_by);
    } else {
      e.tree = source.tree;
    }
    ASSERT_TRUE(e.variables.empty());
    const interval centred = e.forme_centre(c.box);
    // Corners and centre of the box.
    const std::vector<std::string> names = c.box.variables();
    for (int p = 0; p <= (1 << names.size()); ++p) {
      domain point;
      for (std::size_t k = 0; k < names.size(); ++k) {
        const interval& side = c.box.intervals.at(names[k]);
        const double value = p == (1 << names.size()) ? side.mid()
                             : ((p >> k) & 1)         ? side.sup()
                                                      : side.inf();
        point.intervals[names[k]] = interval(value, value);
      }
      SCOPED_TRACE("at " + exact_text(point));
      Mpfi value;
      ASSERT_TRUE(mpfi_reference(e.tree, static_cast<int>(e.tree.size()) - 1, point, value.v));
      EXPECT_FALSE(misses_reference(centred, value.v)) << exact_text(centred);
    }
  }
}

TEST(CentredForm, TighterThanTheNaturalEnclosureOnASmallBox) {
  expression e("x^2-x");
  const domain box = box_of({{"x", interval(0.45, 0.55)}});
  const interval natural = e.Evalue(box);
  const interval centred = e.forme_centre(box);
  EXPECT_LT(centred.width(), natural.width() / 10);
  // The true range is [-0.25, -0.2475].
  EXPECT_LE(centred.inf(), -0.25);
  EXPECT_GE(centred.sup(), -0.2475);
}

// Over random boxes, the centred form of a random expression that is
// differentiable everywhere holds the value at every sampled point, the corners
// included. On small boxes it is barely wider than the natural enclosure where
// that one is already exact, and far tighter where the natural enclosure
// overestimates through a repeated variable.
TEST(CentredFormProperty, ContainsSampledValues) {
  std::mt19937 rng(5150);
  const std::vector<std::string> vars{"x", "y"};
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int samples = 0;
  int small_boxes = 0;
  int differences = 0;
  int tighter = 0;
  int close = 0;  // at most 1% wider: where the natural enclosure is already exact
  for (int trial = 0; trial < 400; ++trial) {
    expression e;
    e.tree = random_symbolic_tree(rng, 1 + trial % 4, TreeFlavour::Total, vars);
    e.ArbreToChaine();
    e.variables_eq();
    const bool small = trial % 2 == 0;
    const double half = small ? 1e-3 : 0.5 * unit(rng);
    domain box;
    for (const std::string& v : vars) {
      const double c = 4 * unit(rng) - 2;
      box.intervals[v] = interval(c - half, c + half);
    }
    SCOPED_TRACE(e.text + " over " + exact_text(box));
    const interval centred = e.forme_centre(box);
    const interval natural = e.Evalue(box);
    if (small && !natural.isEntire()) {
      ++small_boxes;
      if (centred.width() <= natural.width() * 1.01) ++close;
      // g - g: the natural enclosure is as wide as twice g's, the centred form's
      // excess shrinks with the square of the box width.
      expression difference = e - e;
      const interval natural_difference = difference.Evalue(box);
      if (!e.variables.empty() && natural_difference.width() > 0) {
        ++differences;
        if (difference.forme_centre(box).width() < natural_difference.width() / 10) ++tighter;
      }
    }
    for (int p = 0; p < 20; ++p) {
      domain point;
      for (const std::string& v : vars) {
        const interval& side = box.intervals.at(v);
        const double t = p < 4 ? ((p >> (v == "x" ? 0 : 1)) & 1) : unit(rng);
        const double value = std::min(side.sup(), side.inf() + t * (side.sup() - side.inf()));
        point.intervals[v] = interval(value, value);
      }
      const interval value = e.Evalue(point);
      if (value.isEmpty()) continue;
      ++samples;
      ASSERT_FALSE(centred.disjoint(value)) << "at " << exact_text(point);
    }
  }
  EXPECT_GT(samples, 7000);
  EXPECT_GT(tighter, differences * 9 / 10);
  EXPECT_GT(close, small_boxes * 95 / 100);
}

// A box that leaves the expression's domain with the centre outside it: the
// value at the centre is empty, yet the expression takes values on the box, so
// the result is the natural enclosure, which holds them. The references are
// values of the expression at points of the box, in MPFR.
TEST(CentredForm, CentreOutsideTheDomainGivesTheNaturalEnclosure) {
  struct Outside {
    const char* source;
    domain box;
    std::vector<domain> points;  // points of the box where the expression is defined
  };
  const Outside cases[] = {
      {"sqrt(y)",
       box_of({{"y", interval(-1, 0.5)}}),
       {box_of({{"y", interval(0.25, 0.25)}}), box_of({{"y", interval(0.5, 0.5)}}),
        box_of({{"y", interval(0, 0)}})}},
      {"ln(x)",
       box_of({{"x", interval(-1, 0.5)}}),
       {box_of({{"x", interval(0.5, 0.5)}}), box_of({{"x", interval(1e-300, 1e-300)}})}},
      {"sqrt(x-1)*y",
       box_of({{"x", interval(0, 1.5)}, {"y", interval(1, 2)}}),
       {box_of({{"x", interval(1.5, 1.5)}, {"y", interval(2, 2)}}),
        box_of({{"x", interval(1.25, 1.25)}, {"y", interval(1, 1)}})}},
      {"sqrt(1-x^2)+ln(x)",
       box_of({{"x", interval(-3, 1)}}),
       {box_of({{"x", interval(0.5, 0.5)}}), box_of({{"x", interval(1, 1)}})}},
  };
  for (const Outside& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " over " + exact_text(c.box));
    expression e(c.source);
    ASSERT_TRUE(e.Evalue(c.box.center()).isEmpty());
    const interval centred = e.forme_centre(c.box);
    EXPECT_TRUE(same_interval(centred, e.Evalue(c.box)));
    for (const domain& point : c.points) {
      SCOPED_TRACE("at " + exact_text(point));
      Mpfi value;
      ASSERT_TRUE(mpfi_reference(e.tree, static_cast<int>(e.tree.size()) - 1, point, value.v));
      EXPECT_FALSE(misses_reference(centred, value.v));
    }
  }
}

// A power whose exponent is not a constant integer is no real power: a^b is a^n,
// n the upper bound of b's enclosure truncated. An exponent that reads a variable
// is fixed by its enclosure over the whole box, so the centre may see another
// exponent (x^y: x^1 at y = 1.5, x^2 over y in [0.5, 2.5]); a real constant makes
// the derivative's slope wrong (x^0.5 is 1, its derivative 0.5). The centred form
// is then the natural enclosure, and it holds the values the language gives over
// the box, known here in closed form: 2^1; 2^2 and 3^2; 0.5 and 1.2; 2*2^2 and
// 2.5*3^2; 1 - 0.5*0 and 1 - 0.5*2; 2*1.75^2 - 1 and 2*2.25^2 - 1.
TEST(CentredForm, ExponentNotAConstantIntegerGivesTheNaturalEnclosure) {
  struct Reading {
    const char* source;
    domain box;
    std::vector<double> values;
  };
  const Reading cases[] = {
      {"2^x", box_of({{"x", interval(0.5, 1.2)}}), {2}},
      {"x^y", box_of({{"x", interval(2, 3)}, {"y", interval(0.5, 2.5)}}), {4, 9}},
      {"x^x", box_of({{"x", interval(0.5, 1.2)}}), {0.5, 1.2}},
      {"y*x^(y+0)", box_of({{"x", interval(2, 3)}, {"y", interval(2, 2.5)}}), {8, 22.5}},
      {"x^0.5-0.5*x", box_of({{"x", interval(0, 2)}}), {1, 0}},
      {"2*x*x-sqr(x^0.5)", box_of({{"x", interval(1.75, 2.25)}}), {5.125, 9.125}},
  };
  for (const Reading& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " over " + exact_text(c.box));
    expression e(c.source);
    const interval centred = e.forme_centre(c.box);
    EXPECT_TRUE(same_interval(centred, e.Evalue(c.box)));
    for (double value : c.values) {
      EXPECT_TRUE(interval(value).subset(centred)) << value << " outside " << exact_text(centred);
    }
  }
}

// True when every power in the tree has a constant integer exponent (n or -n),
// the only exponents for which the derivative's power means what the
// expression's power computes (the language truncates a real exponent).
bool integer_exponents_only(const std::vector<Node>& tree) {
  const auto integer_constant = [&](int i) {
    return i >= 0 && tree[i].type == 'r' && tree[i].value == std::trunc(tree[i].value);
  };
  for (const Node& n : tree) {
    if (n.type != 'P') continue;
    const int e = n.right;
    if (integer_constant(e)) continue;
    if (e >= 0 && tree[e].type == 'N' && integer_constant(tree[e].left)) continue;
    return false;
  }
  return true;
}

// Random expressions with square roots, logarithms, quotients and tangents over
// random boxes, many of them partly outside the expression's domain: at every
// sampled point where the expression is defined (its MPFI value at 256 bits
// exists), the value lies in the centred form and in the natural enclosure.
TEST(CentredFormProperty, ValuesWhereDefinedLieInBothEnclosures) {
  std::mt19937 rng(1212);
  const std::vector<std::string> vars{"x", "y"};
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int expressions = 0;
  int samples = 0;
  int centre_outside = 0;
  int partly_outside = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    expression e;
    e.tree = random_symbolic_tree(rng, 1 + trial % 4, TreeFlavour::Differentiable, vars);
    if (!integer_exponents_only(e.tree)) continue;
    e.ArbreToChaine();
    e.variables_eq();
    ++expressions;
    const double half = trial % 3 == 0 ? 1e-3 : 1.5 * unit(rng);
    domain box;
    for (const std::string& v : vars) {
      const double c = 4 * unit(rng) - 2;
      box.intervals[v] = interval(c - half, c + half);
    }
    SCOPED_TRACE(e.text + " over " + exact_text(box));
    const interval centred = e.forme_centre(box);
    const interval natural = e.Evalue(box);
    if (e.Evalue(box.center()).isEmpty()) ++centre_outside;
    int defined = 0;
    int undefined = 0;
    for (int p = 0; p < 24; ++p) {
      domain point;
      for (const std::string& v : vars) {
        const interval& side = box.intervals.at(v);
        const double t = p < 4 ? ((p >> (v == "x" ? 0 : 1)) & 1) : unit(rng);
        const double value = std::min(side.sup(), side.inf() + t * (side.sup() - side.inf()));
        point.intervals[v] = interval(value, value);
      }
      Mpfi value;
      if (!mpfi_reference(e.tree, static_cast<int>(e.tree.size()) - 1, point, value.v)) {
        ++undefined;
        continue;
      }
      ++defined;
      ++samples;
      ASSERT_FALSE(misses_reference(centred, value.v)) << "centred form at " << exact_text(point);
      ASSERT_FALSE(misses_reference(natural, value.v))
          << "natural enclosure at " << exact_text(point);
    }
    if (defined > 0 && undefined > 0) ++partly_outside;
  }
  // The draw reaches both mended cases often, not by luck.
  EXPECT_GT(expressions, 2000);
  EXPECT_GT(samples, 40000);
  EXPECT_GT(centre_outside, 100);
  EXPECT_GT(partly_outside, 50);
}

}  // namespace
