// How every evaluation reads a variable from a box.
#ifndef DOMAIN_BOX_COMPONENT_H
#define DOMAIN_BOX_COMPONENT_H

#include <cstddef>
#include <string>

#include "domain/domain.h"
#include "interval/interval.h"

// The value of a variable the box does not give: [0, 0], what a subscript on a
// copy of the box would insert and read.
inline interval missing_component() {
  return interval();
}

// The component of box named name, or missing_component() when the box lacks it.
// box is not changed.
inline interval component_or_zero(const domain& box, const std::string& name) {
  // Boxes hold a few names: a scan that compares lengths first beats the tree
  // search's string comparisons there.
  constexpr std::size_t kScanned = 4;
  if (box.intervals.size() <= kScanned) {
    for (const auto& [key, value] : box.intervals) {
      if (key.size() == name.size() && key == name) return value;
    }
    return missing_component();
  }
  const auto it = box.intervals.find(name);
  return it == box.intervals.end() ? missing_component() : it->second;
}

#endif
