// How every evaluation reads a variable from a box.
#ifndef DOMAIN_DETAIL_BOX_COMPONENT_H
#define DOMAIN_DETAIL_BOX_COMPONENT_H

#include <cstddef>
#include <string>

#include "domain/domain.h"
#include "interval/interval.h"

namespace domain_detail {

// The value of a variable the box does not give: [0, 0], what a subscript on a
// copy of the box would insert and read.
inline interval missing_component() {
  return interval();
}

// Whether two variable names are the same. Names are a few bytes: a byte loop
// here beats a call to memcmp.
inline bool same_name(const std::string& a, const std::string& b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] != q[i]) return false;
  }
  return true;
}

// The order of a box's names (std::string's: bytes compared as unsigned char,
// then a prefix first), without a call to memcmp: negative when a comes first.
inline int compare_names(const std::string& a, const std::string& b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto p = static_cast<unsigned char>(a[i]);
    const auto q = static_cast<unsigned char>(b[i]);
    if (p != q) return p < q ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The component of box named name, or missing_component() when the box lacks it.
// box is not changed.
inline interval component_or_zero(const domain& box, const std::string& name) {
  // Boxes hold a few names: a scan that compares lengths first beats the tree
  // search's string comparisons there.
  constexpr std::size_t kScanned = 4;
  if (box.intervals.size() <= kScanned) {
    for (const auto& [key, value] : box.intervals) {
      if (same_name(key, name)) return value;
    }
    return missing_component();
  }
  const auto it = box.intervals.find(name);
  return it == box.intervals.end() ? missing_component() : it->second;
}

}  // namespace domain_detail

#endif
