// Building and comparing boxes in tests: exact, bit-for-bit comparisons with the
// full bounds in the failure message.
#ifndef TESTS_SUPPORT_BOXES_H
#define TESTS_SUPPORT_BOXES_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "domain/domain.h"
#include "interval/interval.h"

// A box from (name, interval) pairs.
domain box_of(std::initializer_list<std::pair<const std::string, interval>> components);

// "[lo, hi]" with every digit of both bounds, or "[ EMPTY ]".
std::string exact_text(const interval& x);
// "{x: [lo, hi], y: ...}" with exact bounds, names in order.
std::string exact_text(const domain& box);

// Both empty, or the same two bounds (+0 and -0 count as equal).
testing::AssertionResult same_interval(const interval& actual, const interval& expected);
// The same names with the same intervals.
testing::AssertionResult same_box(const domain& actual, const domain& expected);
// The same boxes in the same order.
testing::AssertionResult same_boxes(const std::vector<domain>& actual,
                                    const std::vector<domain>& expected);

#endif
