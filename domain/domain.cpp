#include "domain/domain.h"

#include <iostream>

#include "domain/detail/box_component.h"

using namespace domain_detail;

namespace {

// The operations below take their argument box by value, so a subscript lookup
// on it would only add [0, 0] to a copy that is then thrown away:
// component_or_zero reads without inserting, gives the same value and spares the
// copy its growth.
// Pairs every component of a with the component of the same name of b (or [0, 0])
// and keeps op(A, B) under a's names, in name order.
template <typename Op>
domain componentwise(const domain& a, const domain& b, Op op) {
  domain result;
  for (const auto& [name, component] : a.intervals) {
    result.intervals.emplace_hint(result.intervals.end(), name,
                                  op(component, component_or_zero(b, name)));
  }
  return result;
}

}  // namespace

double domain::width() const {
  // A NaN width (an empty component) fails the strict comparison and never wins.
  double largest = 0.0;
  for (const auto& entry : intervals) {
    const double w = entry.second.width();
    if (w > largest) largest = w;
  }
  return largest;
}

domain domain::center() const {
  domain result;
  for (const auto& [name, component] : intervals) {
    const double m = component.mid();
    result.intervals.emplace_hint(result.intervals.end(), name, interval(m, m));
  }
  return result;
}

domain domain::inflate(double e) const {
  // Built once: for e < 0 (or NaN) the bounds are crossed and every component
  // becomes empty.
  const interval pad(-e, e);
  domain result = *this;
  for (auto& entry : result.intervals) entry.second = entry.second + pad;
  return result;
}

int domain::dimension() const {
  return static_cast<int>(intervals.size());
}

int domain::topological_dimension() const {
  int count = 0;
  for (const auto& entry : intervals) {
    if (!entry.second.isPoint()) ++count;
  }
  return count;
}

domain domain::operator+(domain other) const {
  return componentwise(*this, other, [](const interval& a, const interval& b) { return a + b; });
}

domain domain::operator-(domain other) const {
  return componentwise(*this, other, [](const interval& a, const interval& b) { return a - b; });
}

domain domain::intersect(domain other) const {
  return componentwise(*this, other,
                       [](const interval& a, const interval& b) { return a.intersect(b); });
}

domain domain::hull(domain other) const {
  return componentwise(*this, other,
                       [](const interval& a, const interval& b) { return a.hull(b); });
}

domain domain::operator*(interval k) const {
  domain result = *this;
  for (auto& entry : result.intervals) entry.second = k * entry.second;
  return result;
}

domain domain::operator*(double d) const {
  return *this * interval(d, d);
}

domain domain::direct_sum(domain other) const {
  domain result = *this;
  for (auto& [name, component] : other.intervals) result.intervals[name] = std::move(component);
  return result;
}

bool domain::subset(domain other) const {
  for (const auto& [name, component] : intervals) {
    if (!component.subset(component_or_zero(other, name))) return false;
  }
  return true;
}

bool domain::disjoint(domain other) {
  for (const auto& [name, theirs] : other.intervals) {
    // Subscript on the receiver: a name it lacks stays behind as [0, 0].
    if (theirs.disjoint(intervals[name])) return true;
  }
  return false;
}

std::vector<std::string> domain::variables() const {
  std::vector<std::string> names;
  names.reserve(intervals.size());
  for (const auto& entry : intervals) names.push_back(entry.first);
  return names;
}

void domain::out() const {
  for (const auto& [name, component] : intervals) {
    std::cout << name << component << "\n" << std::flush;
  }
}
