// A text form of everything one parse leaves behind: its result code, what it
// printed, the symbol list and every field of every record. The parser tests
// compare it line by line with a reference file written by an earlier build of
// the parser (tests/data/parser_records/make_reference.cpp).
#ifndef TESTS_EXPRESSION_PARSER_RECORDS_H
#define TESTS_EXPRESSION_PARSER_RECORDS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "expression/detail/globals.h"
#include "expression/detail/parse.h"
#include "expression/detail/scanner.h"
#include "expression/expression.h"

namespace parser_records {

// Bytes outside the printable ASCII range, blanks, backslashes and '~' become
// \xHH; the empty string becomes "~", so that fields split on blanks.
inline std::string escape(const std::string& bytes) {
  if (bytes.empty()) return "~";
  std::string out;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 32 || c >= 127 || c == '\\' || c == '~') {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

inline std::string unescape(const std::string& text) {
  if (text == "~") return std::string();
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

inline std::string record_line(const Node& n) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &n.value, sizeof bits);
  char head[128];
  std::snprintf(head, sizeof head, "N %d %d %d %d %d %016llx ", static_cast<int>(n.type), n.number,
                n.left, n.right, n.reserved, static_cast<unsigned long long>(bits));
  const std::size_t name_length = strnlen(n.name, sizeof n.name);
  return head + escape(n.symbol) + " " + escape(std::string(n.name, name_length));
}

// Parses text the way expression::creation_arbre_de_node does, keeping the
// parser's result code and standard output; returns the lines that describe it
// (the first one names the text).
inline std::vector<std::string> describe_parse(const std::string& text) {
  arbre_de_node.clear();
  liste_symboles.clear();
  const std::string input = text + ";";
  testing::internal::CaptureStdout();
  yy_scan_string(input.c_str());
  const int result = yyparse();
  yylex_destroy();
  const std::string printed = testing::internal::GetCapturedStdout();
  std::vector<std::string> lines{"T " + escape(text),
                                 "R " + std::to_string(result) + " " + escape(printed)};
  std::string symbols = "S";
  for (const std::string& s : liste_symboles) symbols += " " + escape(s);
  lines.push_back(symbols);
  for (const Node& n : arbre_de_node) lines.push_back(record_line(n));
  return lines;
}

}  // namespace parser_records

#endif
