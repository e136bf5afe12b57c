// Tokens of the expression language, read one by one through yylex.
#include "expression/scanner.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "expression/expression.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOOLKIT_HAS_ASAN 1
#endif
#endif
#ifndef TOOLKIT_HAS_ASAN
#define TOOLKIT_HAS_ASAN 0
#endif

namespace {

constexpr int kFunction = 258;
constexpr int kIdent = 259;
constexpr int kNumber = 260;
constexpr int kPartial = 261;

struct Scan {
  std::string tokens;  // the tokens separated by "|"
  std::string echo;    // what the scanner wrote to standard output
};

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
      out << static_cast<char>(token);
      break;
  }
  return out.str();
}

Scan scan(const std::string& text) {
  Scan result;
  testing::internal::CaptureStdout();
  yy_scan_string(text.c_str());
  for (int token = yylex(); token != 0; token = yylex()) {
    if (!result.tokens.empty()) result.tokens += "|";
    result.tokens += describe_token(token);
  }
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
    SCOPED_TRACE(c.text);
    const Scan got = scan(c.text);
    EXPECT_EQ(got.tokens, c.tokens);
    EXPECT_EQ(got.echo, c.echo);
  }
}

TEST(Scanner, IdentifierNameKeepsNineteenCharactersSymbolKeepsAll) {
  yy_scan_string("abcdefghijklmnopqrs abcdefghijklmnopqrstuvwxyz0123456789");
  ASSERT_EQ(yylex(), kIdent);
  EXPECT_STREQ(yylval.name, "abcdefghijklmnopqrs");
  EXPECT_EQ(yylval.symbol, "abcdefghijklmnopqrs");
  testing::internal::CaptureStdout();
  ASSERT_EQ(yylex(), kIdent);
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(yylval.name, "abcdefghijklmnopqrs");
  EXPECT_EQ(yylval.symbol, "abcdefghijklmnopqrstuvwxyz0123456789");
  EXPECT_EQ(yylex(), 0);
  yylex_destroy();
}

TEST(Scanner, TextAfterNulIsNeverSeen) {
  const std::string text("x\0y", 3);
  const Scan got = scan(text);
  EXPECT_EQ(got.tokens, "IDENT x");
  EXPECT_EQ(got.echo, "");
}

TEST(Scanner, EndOfInputGivesZeroAndYywrapReturnsOne) {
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
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  rlimit address_space;
  address_space.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (16 << 20);
  address_space.rlim_max = address_space.rlim_cur;
  setrlimit(RLIMIT_AS, &address_space);
  yy_scan_string(text.c_str());
}

TEST(ScannerDeathTest, NoMemoryForTheScanBufferEndsTheProcessWithStatusTwo) {
  const std::string text(64 << 20, 'x');
  EXPECT_EXIT(scan_with_no_room_for(text), testing::ExitedWithCode(2), "out of dynamic memory");
}
#endif

}  // namespace
