#include "otbounds/problem/inexact_constants.h"

#include <algorithm>
#include <cctype>

#include "interval/detail/decimal_rounding.h"
#include "otbounds/problem/quoted_text.h"

namespace otbounds {

namespace {

bool digit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool letter(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// The end of the number that starts at begin (a digit), matched as the scanner
// matches it: the longest of DIGIT+ ("." DIGIT+)? ([eE][+-]? DIGIT+)?.
std::size_t number_end(const std::string& t, std::size_t begin) {
  std::size_t i = begin;
  while (i < t.size() && digit(t[i])) ++i;
  if (i + 1 < t.size() && t[i] == '.' && digit(t[i + 1])) {
    i += 1;
    while (i < t.size() && digit(t[i])) ++i;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    if (j < t.size() && digit(t[j])) {
      while (j < t.size() && digit(t[j])) ++j;
      i = j;
    }
  }
  return i;
}

// Exact when the double nearest to the decimal is that number: the rule by which
// every evaluation decides to enclose a constant.
bool exact_double(const std::string& decimal) {
  return interval_detail::decimal_rounding(decimal, interval_detail::nearest_double(decimal)) == 0;
}

}  // namespace

std::vector<std::string> inexact_constants(const std::string& text) {
  std::vector<std::string> found;
  std::size_t i = 0;
  while (i < text.size()) {
    if (letter(text[i])) {
      while (i < text.size() && (letter(text[i]) || digit(text[i]))) ++i;
    } else if (digit(text[i])) {
      const std::size_t end = number_end(text, i);
      const std::string decimal = text.substr(i, end - i);
      if (!exact_double(decimal) && std::find(found.begin(), found.end(), decimal) == found.end()) {
        found.push_back(decimal);
      }
      i = end;
    } else {
      ++i;
    }
  }
  return found;
}

std::string inexact_constants_clause(const std::string& mu, const std::string& nu,
                                     const std::string& cost) {
  std::vector<std::string> rounded;
  for (const std::string* text : {&mu, &nu, &cost}) {
    for (const std::string& c : inexact_constants(*text)) rounded.push_back(cut(c));
  }
  if (rounded.empty()) return std::string();
  std::string clause = "; constants enclosed between the doubles around them:";
  for (std::size_t i = 0; i < rounded.size() && i < 3; ++i) {
    clause += (i == 0 ? " " : ", ") + rounded[i];
  }
  if (rounded.size() > 3) clause += ", ...";
  return clause;
}

}  // namespace otbounds
