// Writes the reference records of the parser tests: every text of the fuzz seed
// corpus and regression inputs, their prefixes, and generated texts (hostile and
// well formed), each with what the parser left behind (parser_records.h).
//
// Built by hand against a build tree of the parser that the reference describes:
//   g++ -std=c++20 -O1 -I<source> -I<source>/tests/expression \
//     tests/data/parser_records/make_reference.cpp <build>/expression/libexpression.a \
//     <build>/interval/libinterval.a -lgtest -lmpfr -lgmp -o make_reference
//   ./make_reference <source>/fuzz > tests/data/parser_records/records.txt
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "parser_records.h"

namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A well-formed text of at most `depth` levels, with every operator, function
// spelling, number form and operator statements.
std::string formula(std::mt19937& rng, int depth) {
  static const char* const leaves[] = {
      "x", "y", "z", "a1", "abcdefghijklmnopqrstuvw", "2", "3.5", "1e-3", "0.5E+2", "12e5", "0"};
  static const char* const functions[] = {"sin", "Cos", "SQRT", "sqr",  "tan",  "Atan",
                                          "exp", "ln",  "cosh", "SINH", "Sqrt", "LN"};
  static const char* const operators[] = {"+", "-", "*", "/", "^"};
  std::uniform_int_distribution<int> pick(0, 9);
  if (depth <= 0 || pick(rng) < 2) return leaves[rng() % std::size(leaves)];
  switch (pick(rng) % 5) {
    case 0:
      return std::string(functions[rng() % std::size(functions)]) + "(" + formula(rng, depth - 1) +
             ")";
    case 1:
      return "-" + formula(rng, depth - 1);
    case 2:
      return "(" + formula(rng, depth - 1) + ")";
    default:
      return formula(rng, depth - 1) + operators[rng() % std::size(operators)] +
             formula(rng, depth - 1);
  }
}

std::string operator_statement(std::mt19937& rng) {
  static const char* const variables[] = {"x", "y", "z"};
  std::string text;
  const int terms = 1 + static_cast<int>(rng() % 3);
  for (int t = 0; t < terms; ++t) {
    if (t > 0) text += "+";
    if (rng() % 3 != 0) text += "(" + formula(rng, 2) + ")*";
    text += std::string("partial_") + variables[rng() % std::size(variables)];
  }
  return text;
}

// Tokens and stray characters in any order: mostly syntax errors.
std::string soup(std::mt19937& rng) {
  static const char* const pieces[] = {
      "x",  "y",      "2",  "3.5",      "1e-3", "1.",   ".5",   "+",    "-",        "*",
      "/",  "^",      "(",  ")",        "sin(", "SIN",  "sIN",  "sqr(", "sqrt(",    "partial_x",
      "_",  " ",      "\t", "\n",       ";",    "@",    "log(", ",",    "\xc3\xa9", "partial",
      "3e", "12e+5x", "--", "partialx", "\x7f", "\x80", "[",    "=",    "x1y2",     "Partial"};
  std::string text;
  const int n = 1 + static_cast<int>(rng() % 12);
  for (int i = 0; i < n; ++i) text += pieces[rng() % std::size(pieces)];
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_reference <fuzz folder>\n";
    return 2;
  }
  const std::filesystem::path fuzz = argv[1];
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"corpus", "regressions"}) {
    for (const auto& entry : std::filesystem::directory_iterator(fuzz / folder)) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> texts;
  for (const auto& path : files) {
    const std::string text = read_file(path);
    texts.push_back(text);
    // Prefixes stop the parse at every point of short texts, at 16 points of long ones.
    const std::size_t step = std::max<std::size_t>(1, text.size() / 16);
    for (std::size_t length = 0; length < text.size(); length += step) {
      texts.push_back(text.substr(0, length));
    }
  }
  std::mt19937 rng(20261217);
  for (int i = 0; i < 600; ++i) texts.push_back(formula(rng, 1 + i % 7));
  for (int i = 0; i < 150; ++i) texts.push_back(operator_statement(rng));
  for (int i = 0; i < 600; ++i) texts.push_back(soup(rng));
  // Nesting around the parser's fixed stack: what is appended before it fills.
  const auto nested = [](const std::string& open, const std::string& core, const std::string& close,
                         int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += core;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  for (int depth : {195, 196, 197, 198, 300}) texts.push_back(nested("(", "x", ")", depth));
  for (int depth : {97, 98, 99, 100}) texts.push_back(nested("-(", "x", ")", depth));
  for (int depth : {65, 66, 67, 99, 100}) texts.push_back(nested("sin(", "x", ")", depth));
  for (int depth : {197, 198, 199, 200}) texts.push_back(nested("-", "x", "", depth));
  for (int depth : {97, 98, 99}) texts.push_back(nested("x+(", "y", ")", depth));
  for (int depth : {64, 65, 66}) texts.push_back(nested("2*(x-", "y", ")", depth));
  for (const std::string& text : texts) {
    for (const std::string& line : parser_records::describe_parse(text)) std::cout << line << '\n';
  }
}
