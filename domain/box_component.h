// How every evaluation reads a variable from a box.
#ifndef DOMAIN_BOX_COMPONENT_H
#define DOMAIN_BOX_COMPONENT_H

#include <string>

#include "domain/domain.h"
#include "interval/interval.h"

// The component of box named name; a name missing from the box reads as [0, 0],
// the value a subscript on a copy of the box would give, and box is not changed.
inline interval component_or_zero(const domain& box, const std::string& name) {
  const auto it = box.intervals.find(name);
  return it == box.intervals.end() ? interval() : it->second;
}

#endif
