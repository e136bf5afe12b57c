/*
 * Builds boxes from name-interval lists and compares intervals, boxes and lists of boxes exactly,
 * as gtest assertion results. same_boxes checks each box with same_box, which checks each
 * component with same_interval. Every failure message prints full bounds through exact_text, so
 * values that differ only in the last bit still show as different.
 */
#include "tests/support/boxes.h"

#include <cstdio>

domain box_of(std::initializer_list<std::pair<const std::string, interval>> components) {
  domain box;
  box.intervals = std::map<std::string, interval>(components);
  return box;
}

std::string exact_text(const interval& x) {
  if (x.isEmpty()) return "[ EMPTY ]";
  char text[80];
  // %.17g prints 17 significant digits, enough to tell any two distinct doubles apart: 0.1 prints
  // as 0.10000000000000001. 80 characters hold two such numbers.
  std::snprintf(text, sizeof text, "[%.17g, %.17g]", x.inf(), x.sup());
  return text;
}

std::string exact_text(const domain& box) {
  std::string text = "{";
  for (const auto& [name, component] : box.intervals) {
    // A size above 1 means a component already follows the brace, so the separator goes before
    // every component but the first.
    if (text.size() > 1) text += ", ";
    text += name + ": " + exact_text(component);
  }
  return text + "}";
}

testing::AssertionResult same_interval(const interval& actual, const interval& expected) {
  const bool same = actual.isEmpty() ? expected.isEmpty()
                                     : !expected.isEmpty() && actual.inf() == expected.inf() &&
                                           actual.sup() == expected.sup();
  if (same) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "got " << exact_text(actual) << ", expected " << exact_text(expected);
}

testing::AssertionResult same_box(const domain& actual, const domain& expected) {
  // With equal sizes, e can advance in step with a without passing expected's end. Map order pairs
  // the components by name.
  bool same = actual.intervals.size() == expected.intervals.size();
  for (auto a = actual.intervals.begin(), e = expected.intervals.begin();
       same && a != actual.intervals.end(); ++a, ++e) {
    same = a->first == e->first && same_interval(a->second, e->second);
  }
  if (same) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "got " << exact_text(actual) << ", expected " << exact_text(expected);
}

testing::AssertionResult same_boxes(const std::vector<domain>& actual,
                                    const std::vector<domain>& expected) {
  if (actual.size() != expected.size()) {
    return testing::AssertionFailure()
           << "got " << actual.size() << " boxes, expected " << expected.size();
  }
  for (std::size_t k = 0; k < actual.size(); ++k) {
    if (!same_box(actual[k], expected[k])) {
      return testing::AssertionFailure()
             << "box " << k << ": " << same_box(actual[k], expected[k]).message();
    }
  }
  return testing::AssertionSuccess();
}
