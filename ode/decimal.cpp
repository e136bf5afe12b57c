#include "ode/decimal.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <string>

namespace {

std::string trimmed(const std::string& s) {
  std::size_t from = 0;
  std::size_t to = s.size();
  while (from < to && std::isspace(static_cast<unsigned char>(s[from]))) ++from;
  while (to > from && std::isspace(static_cast<unsigned char>(s[to - 1]))) --to;
  return s.substr(from, to - from);
}

}  // namespace

std::optional<interval> enclose_decimal(const std::string& text) {
  // The toolkit's one reading of a written decimal; a number beyond the doubles'
  // range is no starting value here.
  interval x;
  if (!::enclose_decimal(text, x) || !std::isfinite(x.inf()) || !std::isfinite(x.sup())) {
    return std::nullopt;
  }
  return x;
}

std::optional<interval> enclose_value(const std::string& text) {
  const std::string s = trimmed(text);
  if (s.size() < 2 || s.front() != '[' || s.back() != ']') return enclose_decimal(s);
  const std::string inside = s.substr(1, s.size() - 2);
  const std::size_t comma = inside.find(',');
  if (comma == std::string::npos) return std::nullopt;
  const std::optional<interval> lo = enclose_decimal(trimmed(inside.substr(0, comma)));
  const std::optional<interval> hi = enclose_decimal(trimmed(inside.substr(comma + 1)));
  // Crossed bounds are refused; bounds so close that their enclosures overlap
  // give the hull, which holds every number between them either way.
  if (!lo || !hi || lo->inf() > hi->sup()) return std::nullopt;
  return interval(lo->inf(), hi->sup());
}
