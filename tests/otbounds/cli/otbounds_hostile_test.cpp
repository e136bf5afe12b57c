// otbounds against a hostile user: every refusal is one line that a terminal
// shows as text (control bytes and line ends written out, long pieces cut) and
// names the real cause; the progress redraws only on a terminal; a file is
// written whole or not at all.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/otbounds_cli.h"

namespace {

// True when every byte of text is printable ASCII or belongs to a multi-byte
// UTF-8 character that is not a C1 control, except a line end as the last byte.
bool one_safe_line(const std::string& text) {
  if (text.empty() || text.back() != '\n') return false;
  for (std::size_t k = 0; k + 1 < text.size(); ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if (c < 0x20 || c == 0x7F) return false;
    if (c == 0xC2 && k + 1 < text.size() && static_cast<unsigned char>(text[k + 1]) < 0xA0)
      return false;
    if (c == 0xFF) return false;
  }
  return true;
}

std::string nested_sines(int depth) {
  std::string text;
  for (int k = 0; k < depth; ++k) text += "sin(";
  text += "x";
  for (int k = 0; k < depth; ++k) text += ")";
  return "1+0*" + text;
}

std::string times_one(int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text += "*1";
  return text;
}

struct hostile_case {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* words;  // a piece the one line must hold
};

TEST(OtboundsHostile, EveryRefusalIsOneSafeLineThatNamesTheCause) {
  const std::string long_name(100000, 'a');
  const std::vector<hostile_case> cases = {
      {"line end in a text", {"--mu", "x y\n+1"}, 2, "\"x y\\n+1\" is not a formula"},
      {"escape sequence in a text", {"--cost", "\x1b[2J(x-y)"}, 2, "\"\\x1b[2J(x-y)\""},
      {"carriage return and tab", {"--nu", "y\r\t@"}, 2, "\"y\\r\\t@\""},
      {"C1 control (CSI) in a text",
       {"--cost",
        "x\xc2\x9b"
        "2J"},
       2,
       "\"x\\xc2\\x9b2J\""},
      {"byte that is not UTF-8", {"--cost", "x\xff"}, 2, "\"x\\xff\""},
      {"backslash", {"--cost", "x\\y"}, 2, "\"x\\\\y\""},
      {"100 KB variable name", {"--mu", "1+0*" + long_name}, 2, "uses the variable aaaa"},
      {"100 KB option", {"--" + long_name}, 2, "a...aaaaaaaaaa: unknown option"},
      {"line end in an option", {"--bogus\nx"}, 2, "--bogus\\nx: unknown option"},
      {"escape in a method", {"--method", "a\x1b]0;x\x07"}, 2, "\"a\\x1b]0;x\\x07\""},
      {"line end in -n", {"-n", "1\n0"}, 2, "\"1\\n0\" is not a whole number"},
      {"ambiguous --m", {"--m", "grid"}, 2, "--m: ambiguous abbreviation of --mu, --method"},
      {"ambiguous --n", {"--n=2*y"}, 2, "--n: ambiguous abbreviation of --nu, --normalise"},
      {"square root of -1",
       {"--cost", "sqrt(-1)"},
       2,
       "is undefined on the unit square: a square root of a negative number"},
      {"logarithm of -1 in a density",
       {"--mu", "ln(-1)+1"},
       2,
       "is undefined for x in [0, 1]: a logarithm of a number <= 0"},
      {"0/0+1 as a density", {"--mu", "0/0+1"}, 2, "is undefined for x in [0, 1]: a division by 0"},
      {"0/0+1 as a cost",
       {"--cost", "0/0+1"},
       2,
       "is undefined on the unit square: a division by 0 for x in [0, 1], y in [0, 1]"},
      {"negative power of 0", {"--cost", "(0*x)^(-2)"}, 2, "a negative power of 0"},
      {"190 nested sines", {"--mu", nested_sines(190)}, 2, "the parser's fixed stack of 200"},
      {"line end in an LP path",
       {"--method", "grid", "-n", "2", "--lp", "/nonexistent\n\x1b[2J/f.lp"},
       1,
       "--lp: cannot open \"/nonexistent\\n\\x1b[2J/f.lp\": No such file or directory"},
  };
  for (const hostile_case& c : cases) {
    SCOPED_TRACE(c.name);
    const cli_outcome o = run_cli(c.args);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_TRUE(one_safe_line(o.err)) << o.err;
    EXPECT_EQ(o.err.rfind("otbounds: ", 0), 0u) << o.err;
    EXPECT_NE(o.err.find(c.words), std::string::npos) << o.err;
    // Cut as long texts are: no line is much longer than a few quoted pieces.
    EXPECT_LT(o.err.size(), 400u) << o.err.size();
  }
}

// A success is finite: a cost proved bounded whose sums overflow is scaled by a
// power of two, and a grid cell whose enclosure is unbounded is split along the
// pieces of the proof. References: tan(1.5) (MPFR, 20 digits), 1e308 * 2/105, and
// 1e308 times the sin(3(x - y)) enclosure of refine at tol 1e-7 (wider than 1e-7,
// so rounded outward to 9 digits here).
TEST(OtboundsHostile, ASuccessHasFiniteBoundsThatEncloseTheCost) {
  const double tan_1_5 = 14.101419947171719388;
  const struct {
    const char* name;
    std::vector<std::string> args;
    double lo, hi;  // the enclosure must hold [lo, hi]
  } cases[] = {
      {"1e308 sin(3(x-y)) on the grid",
       {"--method", "grid", "--cost", "1e308*sin(3*(x-y))"},
       -8.59134555e306,
       -8.59134066e306},
      {"1e308 (x-y)^2, monotone",
       {"--cost", "1e308*(x-y)^2", "--tol", "1e304"},
       1.90476190476190476e306,
       1.90476190476190477e306},
      // The convexity proof differentiates h only within a size budget: built
      // whole, this chain's derivatives took 15 s (2000 factors: 784 MB).
      {"(x-y)^2 times a chain of 1000 ones",
       {"--cost", "(x-y)^2" + times_one(1000), "--tol", "1e-3"},
       2.0 / 105.0,
       2.0 / 105.0},
      // 100 KB: the reading of h as a power of |x - y| recursed once per factor
      // and overflowed the stack.
      {"(x-y)^2 times a chain of 50 000 ones",
       {"--cost", "(x-y)^2" + times_one(50000)},
       2.0 / 105.0,
       2.0 / 105.0},
      {"constant tan on a grid of 1",
       {"--method", "grid", "-n", "1", "--cost", "tan(x-x+1.5)"},
       tan_1_5,
       tan_1_5},
      {"constant tan on a grid of 4",
       {"--method", "grid", "-n", "4", "--cost", "tan(x-x+1.5)"},
       tan_1_5,
       tan_1_5},
      {"constant tan on a grid of 14",
       {"--method", "grid", "-n", "14", "--cost", "tan(x-x+1.5)"},
       tan_1_5,
       tan_1_5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.push_back("--json");
    const cli_outcome o = run_cli(args);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_LE(json_value(o.out, "lower"), c.lo) << o.out;
    EXPECT_GE(json_value(o.out, "upper"), c.hi) << o.out;
    // null (an infinite end) reads as 0 and fails one of the two above unless the
    // reference straddles 0; say it outright too.
    EXPECT_EQ(o.out.find("null, \"method\""), std::string::npos);
    EXPECT_EQ(o.out.find("\"lower\": null"), std::string::npos);
  }
}

TEST(OtboundsHostile, AnEndThatCannotBeBoundedExitsWithStatusThree) {
  // refine needs enclosures of the cost on its boxes and does not split them.
  const cli_outcome o = run_cli({"--method", "refine", "--cost", "tan(x-x+1.5)"});
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.out, "");
  EXPECT_TRUE(one_safe_line(o.err)) << o.err;
  EXPECT_EQ(o.err.rfind("otbounds: --method refine: the upper end of the enclosure could not be "
                        "bounded: ",
                        0),
            0u)
      << o.err;
  // The end that was bounded is still a bound.
  const std::size_t at = o.err.find("the lower end is ");
  ASSERT_NE(at, std::string::npos) << o.err;
  EXPECT_LE(std::strtod(o.err.c_str() + at + 17, nullptr), 14.101419947171719);
}

// The time limit stops refinement with the best enclosure so far (a limit of 0
// stops it at its first check, so these runs do not depend on the machine's
// speed). The driver's densities: (x - y)^2 costs 2/105, -(x - y)^2 -25/84.
TEST(OtboundsHostile, ATimeLimitStopsRefinementWithACertifiedEnclosure) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* note;
    double exact;
  } cases[] = {
      {"refine",
       {"--method", "refine"},
       "stopped at the time limit before a grid of 128 cells: the tolerance was not reached",
       2.0 / 105.0},
      {"monotone",
       {"--method", "monotone", "--tol", "1e-13"},
       "stopped at the time limit: the tolerance was not reached",
       2.0 / 105.0},
      {"antitone",
       {"--method", "antitone", "--cost", "-((x-y)^2)", "--tol", "1e-13"},
       "stopped at the time limit: the tolerance was not reached",
       -25.0 / 84.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    for (const char* a : {"--time-limit", "0", "--json"}) args.push_back(a);
    const cli_outcome o = run_cli(args);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(json_text(o.out, "note").find(c.note), std::string::npos) << o.out;
    // The exact value rounded to a double is within 1e-15 of it.
    EXPECT_LE(json_value(o.out, "lower"), c.exact + 1e-15);
    EXPECT_GE(json_value(o.out, "upper"), c.exact - 1e-15);
    EXPECT_GT(json_value(o.out, "width"), 1e-13);
  }
  for (const char* limit : {"-1", "soon", "inf", ""}) {
    SCOPED_TRACE(limit);
    const cli_outcome o = run_cli({"--time-limit", limit});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("--time-limit: "), std::string::npos) << o.err;
  }
}

TEST(OtboundsHostile, TheReportWritesTheTextsOutOnItsFirstLine) {
  // A line end is a blank between tokens, so this text is accepted.
  const cli_outcome o = run_cli({"--mu", "1\n+0*x", "--method", "grid", "-n", "4"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.rfind("optimal-transport cost of mu = 1\\n+0*x, nu = ", 0), 0u) << o.out;
  const cli_outcome plain = run_cli({"--mu", "1+0*x", "--method", "grid", "-n", "4"});
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'),
            std::count(plain.out.begin(), plain.out.end(), '\n'));
}

TEST(OtboundsHostile, ProgressRedrawsOnlyOnATerminal) {
  const std::vector<std::string> args = {"--progress", "--method", "grid", "-n", "20"};
  const cli_outcome plain = run_cli(args, false);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err.find('\r'), std::string::npos) << plain.err;
  EXPECT_EQ(plain.err.find('\x1b'), std::string::npos) << plain.err;
  // One plain line per phase, in order.
  EXPECT_EQ(plain.err,
            "progress: cost enclosures\nprogress: network simplex\nprogress: certificates\n");
  const cli_outcome terminal = run_cli(args, true);
  ASSERT_EQ(terminal.status, 0) << terminal.err;
  EXPECT_NE(terminal.err.find('\r'), std::string::npos);
  EXPECT_NE(terminal.err.find("\x1b[K"), std::string::npos);
  EXPECT_EQ(terminal.err.back(), '\n');
  // The refinement names each level on its own line.
  const cli_outcome refine = run_cli({"--progress", "--method", "refine"});
  ASSERT_EQ(refine.status, 0) << refine.err;
  EXPECT_NE(refine.err.find("progress: refine n=64\nprogress: refine n=128\n"), std::string::npos)
      << refine.err;
  EXPECT_EQ(refine.err.find('\r'), std::string::npos);
}

std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class OtboundsWholeFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "otbounds_whole_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::size_t files() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder_),
                                                  std::filesystem::directory_iterator()));
  }
  std::filesystem::path folder_;
};

TEST_F(OtboundsWholeFile, AWriteStoppedByAFileSizeLimitLeavesTheEarlierFile) {
  const std::filesystem::path file = folder_ / "grid.lp";
  std::ofstream(file) << "the earlier file\n";
  chmod(file.c_str(), 0640);
  // A limit of 16 KiB on any file this process writes; the signal that would end
  // it is ignored, so the write fails with EFBIG, as under a shell's ulimit -f.
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limited = before;
  limited.rlim_cur = 16 * 1024;
  auto* const old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const cli_outcome o = run_cli({"--method", "grid", "-n", "40", "--lp", file.string()});
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("--lp: cannot write \"" + file.string() + "\": File too large\n"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(contents(file), "the earlier file\n");
  EXPECT_EQ(files(), 1u);  // no temporary file left behind

  // Without the limit the new file replaces the earlier one whole, with its mode.
  const cli_outcome written = run_cli({"--method", "grid", "-n", "40", "--lp", file.string()});
  ASSERT_EQ(written.status, 0) << written.err;
  const std::string lp = contents(file);
  EXPECT_EQ(lp.rfind("\\* Problem: transport_grid *\\", 0), 0u);
  EXPECT_EQ(lp.substr(lp.size() - 5), "\nEnd\n");
  EXPECT_EQ(files(), 1u);
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(OtboundsWholeFile, ALinkIsFollowedAndKept) {
  const std::filesystem::path target = folder_ / "target.lp";
  const std::filesystem::path link = folder_ / "link.lp";
  std::ofstream(target) << "old\n";
  std::filesystem::create_symlink(target, link);
  const cli_outcome o = run_cli({"--method", "grid", "-n", "3", "--lp", link.string()});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_NE(contents(target).find("Subject To"), std::string::npos);
  EXPECT_EQ(files(), 2u);
}

}  // namespace
