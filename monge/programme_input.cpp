#include "monge/programme_input.h"

#include <climits>
#include <cstddef>
#include <iostream>
#include <string>

namespace {

void refuse(const char* operation, int n, const std::string& why) {
  std::cerr << "ERREUR: " << operation << "(" << n << "): " << why << "; nothing built"
            << std::endl;
}

std::string too_few(const std::string& what, std::size_t held, const char* unit, int n) {
  return what + " holds " + std::to_string(held) + " " + unit + ", fewer than " +
         std::to_string(n) + "; run construit_marginale(" + std::to_string(n) +
         ") and construit_cout(" + std::to_string(n) + ") first";
}

}  // namespace

bool programme_input_ready(const monge& m, int n, const char* operation) {
  if (n < 0) {
    refuse(operation, n, "the cell count is negative");
    return false;
  }
  const long long entries = 2LL * n * n;
  if (entries > INT_MAX) {
    refuse(operation, n,
           std::to_string(entries) + " matrix entries are more than GLPK can load at once");
    return false;
  }
  const auto count = static_cast<std::size_t>(n);
  if (m.marginale_x.size() < count) {
    refuse(operation, n, too_few("marginale_x", m.marginale_x.size(), "entries", n));
    return false;
  }
  if (m.marginale_y.size() < count) {
    refuse(operation, n, too_few("marginale_y", m.marginale_y.size(), "entries", n));
    return false;
  }
  if (m.cout_xy.size() < count) {
    refuse(operation, n, too_few("cout_xy", m.cout_xy.size(), "rows", n));
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (m.cout_xy[i].size() < count) {
      refuse(operation, n,
             too_few("cout_xy[" + std::to_string(i) + "]", m.cout_xy[i].size(), "entries", n));
      return false;
    }
  }
  return true;
}
