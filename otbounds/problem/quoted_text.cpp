#include "otbounds/problem/quoted_text.h"

namespace {

constexpr std::size_t kHead = 40;
constexpr std::size_t kTail = 10;

bool continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string cut(const std::string& text) {
  if (text.size() <= kLongestQuoted) return text;
  std::size_t head = kHead;
  while (head > 0 && continuation(text[head])) --head;
  std::size_t tail = text.size() - kTail;
  while (tail < text.size() && continuation(text[tail])) ++tail;
  return text.substr(0, head) + "..." + text.substr(tail);
}

std::string quoted(const std::string& text) {
  // Appended piece by piece: "literal" + a temporary string makes GCC's optimiser
  // warn of a memcpy overlap that cannot happen (-Wrestrict).
  std::string out = "\"";
  if (text.size() <= kLongestQuoted) {
    out += text;
    out += '"';
    return out;
  }
  out += cut(text);
  out += "\" (";
  out += std::to_string(text.size());
  out += " characters)";
  return out;
}
