#include "otbounds/problem/quoted_text.h"

#include <cstdio>

namespace otbounds {

namespace {

constexpr std::size_t kHead = 40;
constexpr std::size_t kTail = 10;

bool continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence that starts at text[at] (2 to 4 bytes),
// or 0 when there is none: overlong forms, surrogates and values above U+10FFFF
// count as invalid, so each of their bytes is escaped.
std::size_t utf8_length(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!continuation(text[at + k])) return 0;
  }
  return length;
}

void append_hex(std::string& out, unsigned char c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned>(c));
  out += buffer;
}

}  // namespace

std::string escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x80) {
      const std::size_t length = utf8_length(text, at);
      // U+0080 to U+009F (C2 80 to C2 9F) are control characters too.
      const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
      if (length == 0 || c1) {
        const std::size_t bytes = c1 ? 2 : 1;
        for (std::size_t k = 0; k < bytes; ++k)
          append_hex(out, static_cast<unsigned char>(text[at + k]));
        at += bytes;
      } else {
        out.append(text, at, length);
        at += length;
      }
      continue;
    }
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      append_hex(out, c);
    } else {
      out += static_cast<char>(c);
    }
    ++at;
  }
  return out;
}

std::string cut(const std::string& text) {
  if (text.size() <= kLongestQuoted) return escaped(text);
  std::size_t head = kHead;
  while (head > 0 && continuation(text[head])) --head;
  std::size_t tail = text.size() - kTail;
  while (tail < text.size() && continuation(text[tail])) ++tail;
  return escaped(text.substr(0, head)) + "..." + escaped(text.substr(tail));
}

std::string quoted(const std::string& text) {
  // Appended piece by piece: "literal" + a temporary string makes GCC's optimiser
  // warn of a memcpy overlap that cannot happen (-Wrestrict).
  std::string out = "\"";
  out += cut(text);
  out += '"';
  if (text.size() > kLongestQuoted) {
    out += " (";
    out += std::to_string(text.size());
    out += " characters)";
  }
  return out;
}

}  // namespace otbounds
