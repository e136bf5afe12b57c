// Tokens of the expression language, read one by one through yylex.
#include "expression/detail/scanner.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "expression/detail/globals.h"
#include "expression/expression.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature, while GCC defines __SANITIZE_ADDRESS__
// instead, so the death-test guard further down checks both.
#define TOOLKIT_HAS_ASAN 1
#endif
#endif
#ifndef TOOLKIT_HAS_ASAN
// Without the Clang check the macro is 0, so the guard's !TOOLKIT_HAS_ASAN test is still a plain
// integer expression.
#define TOOLKIT_HAS_ASAN 0
#endif

namespace {

// Codes yylex returns for tokens that carry a value in yylval; any other nonzero code is the
// single character itself, and 0 ends the input.
constexpr int kFunction = 258;
constexpr int kIdent = 259;
constexpr int kNumber = 260;
constexpr int kPartial = 261;

// Result of one complete scan, compared as two plain strings against each case.
struct Scan {
  std::string tokens;  // the tokens separated by "|"
  std::string echo;    // what the scanner wrote to standard output
};

// Reads the yylval field that the token's kind fills: the letter in type for FUNCTION and PARTIAL,
// symbol for IDENT, and value for NUMBER. Call it right after the yylex that produced the token,
// because the next yylex overwrites yylval.
std::string describe_token(int token) {
  std::ostringstream out;
  switch (token) {
    case kFunction:
      out << "FUNCTION " << yylval.type;
      break;
    case kIdent:
      out << "IDENT " << yylval.symbol;
      break;
    case kNumber:
      out << "NUMBER " << yylval.value;
      break;
    case kPartial:
      out << "PARTIAL " << yylval.type;
      break;
    default:
      // A single-character token prints as that character, so '(' is shown as (.
      out << static_cast<char>(token);
      break;
  }
  return out.str();
}

// Scans text in a fresh buffer until yylex returns 0, joining the descriptions with '|'; for
// example, sin(x) gives FUNCTION S|(|IDENT x|). Standard output is captured around the whole scan
// because characters that no rule turns into a token are echoed there.
Scan scan(const std::string& text) {
  Scan result;
  testing::internal::CaptureStdout();
  yy_scan_string(text.c_str());
  for (int token = yylex(); token != 0; token = yylex()) {
    // The separator goes only between tokens, so empty input yields an empty string.
    if (!result.tokens.empty()) result.tokens += "|";
    result.tokens += describe_token(token);
  }
  // Resets the scanner's buffer and state so that the next scan starts fresh.
  yylex_destroy();
  result.echo = testing::internal::GetCapturedStdout();
  return result;
}

TEST(Scanner, TokensAndEcho) {
  struct Case {
    const char* text;
    const char* tokens;
    const char* echo;
  };
  // A number needs digits before any dot, so ".5" echoes the dot and gives 5. An exponent marker
  // without digits becomes an identifier: 3e+ gives NUMBER 3, IDENT e and '+'. "-2" gives '-' and
  // then NUMBER 2, because literals carry no sign.
  const Case cases[] = {
      {"sin(x)", "FUNCTION S|(|IDENT x|)", ""},
      {"SIN Sin sin sIN SiN", "FUNCTION S|FUNCTION S|FUNCTION S|IDENT sIN|IDENT SiN", "    "},
      {"cos cosh COSH sinh Sinh", "FUNCTION C|FUNCTION h|FUNCTION h|FUNCTION i|FUNCTION i", "    "},
      {"tan atan ATAN aTan", "FUNCTION T|FUNCTION A|FUNCTION A|IDENT aTan", "   "},
      {"exp Exp ln LN Ln", "FUNCTION E|FUNCTION E|FUNCTION L|FUNCTION L|FUNCTION L", "    "},
      {"sqrt(x)sqr(x)", "FUNCTION R|(|IDENT x|)|FUNCTION 2|(|IDENT x|)", ""},
      {"sinx expo log Partial", "IDENT sinx|IDENT expo|IDENT log|IDENT Partial", "   "},
      {"partial_x partialx", "PARTIAL p|_|IDENT x|IDENT partialx", " "},
      {"1.5e-3 1E+5 7", "NUMBER 0.0015|NUMBER 100000|NUMBER 7", "  "},
      {".5", "NUMBER 5", "."},
      {"1.", "NUMBER 1", "."},
      {"3e", "NUMBER 3|IDENT e", ""},
      {"12e+5x", "NUMBER 1.2e+06|IDENT x", ""},
      {"3e+", "NUMBER 3|IDENT e|+", ""},
      {"3E-x", "NUMBER 3|IDENT E|-|IDENT x", ""},
      {"2.5e-", "NUMBER 2.5|IDENT e|-", ""},
      {"2.5ex", "NUMBER 2.5|IDENT ex", ""},
      {"1.5.2", "NUMBER 1.5|NUMBER 2", "."},
      {"1..2", "NUMBER 1|NUMBER 2", ".."},
      {"4e+-1", "NUMBER 4|IDENT e|+|-|NUMBER 1", ""},
      {"x1y2 2x", "IDENT x1y2|NUMBER 2|IDENT x", " "},
      {"x y", "IDENT x|IDENT y", " "},
      {"a_b", "IDENT a|_|IDENT b", ""},
      {"()*/;^_+-", "(|)|*|/|;|^|_|+|-", ""},
      {"-2", "-|NUMBER 2", ""},
      {"[x]=,\t\n.", "IDENT x", "[]=,\t\n."},
      {"x\xc3\xa9y\xff", "IDENT x|IDENT y", "\xc3\xa9\xff"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // All cases share one loop, so each failure is tagged with its input.
    SCOPED_TRACE(c.text);
    const Scan got = scan(c.text);
    EXPECT_EQ(got.tokens, c.tokens);
    EXPECT_EQ(got.echo, c.echo);
  }
}

// The value of a number token is atof's, bit for bit: at the edges of the range
// of doubles (overflow to infinity, subnormals, underflow to 0), halfway cases
// and long digit strings, and on random numbers of every form.
TEST(Scanner, NumberValueIsAtofsBitForBit) {
  std::vector<std::string> numbers = {"0",
                                      "7",
                                      "0.1",
                                      "1.5e-3",
                                      "1E+5",
                                      "12e5",
                                      "9007199254740993",
                                      "0.30000000000000004",
                                      "1.7976931348623157e308",
                                      "1.7976931348623158e308",
                                      "1.7976931348623159e308",
                                      "1e308",
                                      "1e309",
                                      "1e400",
                                      "99999e99999",
                                      "2.2250738585072014e-308",
                                      "2.2250738585072011e-308",
                                      "4.9406564584124654e-324",
                                      "2.4703282292062328e-324",
                                      "2.4703282292062327e-324",
                                      "1e-320",
                                      "1e-400",
                                      "0e99999",
                                      "0.1000000000000000055511151231257827021181583404541015625",
                                      "0.1000000000000000055511151231257827021181583404541015624",
                                      std::string(400, '9'),
                                      "1." + std::string(800, '3') + "e-5"};
  // The seed is fixed so failures reproduce. Each text has 1 to 20 integer digits, half the time a
  // fraction of 1 to 20 digits, and half the time an e or E exponent with no sign, '+' or '-',
  // below 700.
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    for (int n = 1 + static_cast<int>(rng() % 20); n > 0; --n)
      text += static_cast<char>('0' + digit(rng));
    if (rng() % 2 == 0) {
      text += ".";
      for (int n = 1 + static_cast<int>(rng() % 20); n > 0; --n)
        text += static_cast<char>('0' + digit(rng));
    }
    if (rng() % 2 == 0) {
      text += rng() % 2 == 0 ? "e" : "E";
      const int sign = static_cast<int>(rng() % 3);
      if (sign > 0) text += sign == 1 ? "+" : "-";
      // Exponents up to 699 reach past both ends of the double range, so overflowing and
      // underflowing texts occur among the random ones as well.
      text += std::to_string(rng() % 700);
    }
    numbers.push_back(text);
  }
  for (const std::string& text : numbers) {
    SCOPED_TRACE(text);
    yy_scan_string(text.c_str());
    ASSERT_EQ(yylex(), kNumber);
    const double expected = std::atof(text.c_str());
    // A byte comparison requires every bit to match, including the exact infinity pattern on
    // overflow.
    EXPECT_EQ(std::memcmp(&yylval.value, &expected, sizeof expected), 0)
        << yylval.value << " against " << expected;
    // The whole text must be one token; a second token would mean the scanner split the number.
    EXPECT_EQ(yylex(), 0);
    // The scanner is reset inside the loop so that each yy_scan_string starts clean.
    yylex_destroy();
  }
}

// name keeps at most 19 characters while symbol keeps the whole identifier. For example, the
// 36-character word leaves abcdefghijklmnopqrs in name.
TEST(Scanner, IdentifierNameKeepsNineteenCharactersSymbolKeepsAll) {
  yy_scan_string("abcdefghijklmnopqrs abcdefghijklmnopqrstuvwxyz0123456789");
  ASSERT_EQ(yylex(), kIdent);
  EXPECT_STREQ(yylval.name, "abcdefghijklmnopqrs");
  EXPECT_EQ(yylval.symbol, "abcdefghijklmnopqrs");
  // Anything the scanner writes while reading the long identifier is captured and discarded.
  testing::internal::CaptureStdout();
  ASSERT_EQ(yylex(), kIdent);
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(yylval.name, "abcdefghijklmnopqrs");
  EXPECT_EQ(yylval.symbol, "abcdefghijklmnopqrstuvwxyz0123456789");
  EXPECT_EQ(yylex(), 0);
  yylex_destroy();
}

TEST(Scanner, TextAfterNulIsNeverSeen) {
  // yy_scan_string takes a C string, so scanning stops at the embedded NUL and y is never read.
  const std::string text("x\0y", 3);
  const Scan got = scan(text);
  EXPECT_EQ(got.tokens, "IDENT x");
  EXPECT_EQ(got.echo, "");
}

TEST(Scanner, EndOfInputGivesZeroAndYywrapReturnsOne) {
  // Returning 1 tells the scanner there is no more input, so yylex returns 0 after the last token.
  EXPECT_EQ(yywrap(), 1);
  yy_scan_string("x");
  EXPECT_EQ(yylex(), kIdent);
  EXPECT_EQ(yylex(), 0);
  yylex_destroy();
}

#if !defined(__SANITIZE_ADDRESS__) && !TOOLKIT_HAS_ASAN
// Sanitizers reserve their own address space, so an address-space limit cannot
// make one plain allocation fail there.
void scan_with_no_room_for(const std::string& text) {
  // Caps the address space at the current size (pages from /proc/self/statm times the page size)
  // plus 16 MiB, so the 64 MiB buffer that yy_scan_string allocates cannot fit.
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  rlimit address_space;
  address_space.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (16 << 20);
  address_space.rlim_max = address_space.rlim_cur;
  // The soft and hard limits are equal. EXPECT_EXIT runs this in a child process, so the test
  // runner keeps its own limit.
  setrlimit(RLIMIT_AS, &address_space);
  yy_scan_string(text.c_str());
}

TEST(ScannerDeathTest, NoMemoryForTheScanBufferEndsTheProcessWithStatusTwo) {
  const std::string text(64 << 20, 'x');
  // The scanner's allocation failure must print "out of dynamic memory" and exit with status 2.
  EXPECT_EXIT(scan_with_no_room_for(text), testing::ExitedWithCode(2), "out of dynamic memory");
}
#endif

}  // namespace
