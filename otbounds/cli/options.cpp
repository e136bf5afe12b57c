/*
 * Reads the otbounds command line into an options struct and builds the text of --help.
 * parse_options drives getopt_long over kLongOptions and checks each value as it arrives. It
 * returns a one-line message at the first fault, or the empty string, and after the loop it checks
 * the rules that join options: --dim 2 against --method, -n and --lp, and --lp against the method.
 * The helpers turn getopt_long's bare '?' into a precise message. help_text joins fixed prose with
 * the --method list and the --tol defaults drawn from the method table, so the help follows the
 * table.
 */
#include "otbounds/cli/options.h"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "otbounds/problem/quoted_text.h"

namespace otbounds {

namespace {

// Codes start at 256, past every char value, so getopt_long's return for a long-only option is
// never mistaken for the short letters 'n' and 'h' or for ':' and '?'.
enum long_only : int {
  kMu = 256,
  kNu,
  kCost,
  kMethod,
  kTol,
  kLp,
  kJson,
  kProgress,
  kNormalise,
  kTimeLimitOption,
  kDim
};

// getopt_long needs the all-zero entry at the end; the helpers below also walk the table and skip
// that entry by its null name. --cells returns 'n' and --help returns 'h', so each shares the case
// of its short form.
const option kLongOptions[] = {
    {"mu", required_argument, nullptr, kMu},
    {"nu", required_argument, nullptr, kNu},
    {"cost", required_argument, nullptr, kCost},
    {"method", required_argument, nullptr, kMethod},
    {"cells", required_argument, nullptr, 'n'},
    {"tol", required_argument, nullptr, kTol},
    {"lp", required_argument, nullptr, kLp},
    {"json", no_argument, nullptr, kJson},
    {"progress", no_argument, nullptr, kProgress},
    {"normalise", no_argument, nullptr, kNormalise},
    {"time-limit", required_argument, nullptr, kTimeLimitOption},
    {"dim", required_argument, nullptr, kDim},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// The option as the user wrote it, for messages about a missing or unknown option.
std::string written(char** argv, int index) {
  // An index below 1 would name argv[0], the program itself, and argv[argc] is null, so both give
  // "?".
  return index >= 1 && argv[index] != nullptr ? std::string(argv[index]) : std::string("?");
}

// The text without blanks at either end: " 10" and "10 " are read alike.
std::string trimmed(const std::string& text) {
  // isspace on a negative char is undefined, hence the cast to unsigned char.
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  // An all-blank text leaves first == last == size, which gives the empty string, and every caller
  // refuses it.
  return text.substr(first, last - first);
}

// The long options that name begins (an abbreviation), or name alone when it is
// one of them whole.
std::vector<std::string> options_begun_by(const std::string& name) {
  std::vector<std::string> found;
  for (const option& o : kLongOptions) {
    if (o.name == nullptr) continue;
    // A whole name returns alone even when it also begins a longer name, so an exact option is
    // never reported as ambiguous.
    if (name == o.name) return {name};
    // rfind from position 0 is a prefix test: "t" collects tol and time-limit, and "m" collects mu
    // and method.
    if (std::string(o.name).rfind(name, 0) == 0) found.push_back(o.name);
  }
  return found;
}

// getopt_long answers "--json=1" as an unknown option with optopt set to the
// option's code; say instead that the option takes no value.
bool takes_no_value(int code) {
  // optopt is 0 for an option getopt_long does not know. Only the terminator has val 0, and its
  // null name is skipped, so such options give false.
  for (const option& o : kLongOptions) {
    if (o.name != nullptr && o.val == code && o.has_arg == no_argument) return true;
  }
  return false;
}

// Where the description of an option starts, and the widest line of --help.
constexpr std::size_t kDescriptionColumn = 20;
constexpr std::size_t kHelpWidth = 78;
// Where a method's name and its description start in the list of --method.
const std::string kMethodIndent(22, ' ');
// kMethodIndent plus a name padded to 10 columns makes 32, so the first line of a method's help
// starts where kMethodTextIndent puts the following ones.
const std::string kMethodTextIndent(32, ' ');

// text with every "{key}" replaced by value.
std::string replaced(std::string text, const std::string& key, const std::string& value) {
  const std::string marker = "{" + key + "}";
  for (std::size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + value.size())) {
    text.replace(at, marker.size(), value);
  }
  return text;
}

// One method's entry in the list: its name, then its lines of help.
std::string method_lines(const std::string& name, const std::string& help) {
  std::string out = kMethodIndent + name + std::string(10 - name.size(), ' ');
  for (char c : help) {
    out += c;
    // Each line end in help is followed by kMethodTextIndent so that further lines line up under
    // the first; the closing line end is added after the loop.
    if (c == '\n') out += kMethodTextIndent;
  }
  out += '\n';
  return out;
}

// --method and its list, from the method table.
std::string method_help() {
  std::string out = "  --method METHOD   auto (default), ";
  out += method_names(true);
  out += ":\n";
  std::string proved;
  for (const method_entry& m : method_table()) {
    // A method's help may hold the markers {records} and {fallback}. {records} becomes its
    // max_cost_records, and {fallback} stays as written when the method has no fallback.
    std::string help = replaced(m.help, "records", std::to_string(m.max_cost_records));
    if (m.fallback != nullptr) help = replaced(help, "fallback", m.fallback);
    out += method_lines(m.name, help);
    // proved lists the methods that need a proof, comma-separated and in table order, for the auto
    // entry below.
    if (m.needs_proof) proved += (proved.empty() ? "" : ", ") + std::string(m.name);
  }
  // The auto entry comes last and is built from the same table, so adding or reordering methods
  // that need a proof changes its text.
  out +=
      method_lines("auto", "the first of " + proved + " whose\ncoupling is proved optimal, else " +
                               auto_otherwise().name);
  return out;
}

// A tolerance as people write it: 1e-6, not 1e-06.
std::string short_number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  std::string s = buffer;
  const std::size_t e = s.find('e');
  if (e != std::string::npos) {
    // %g writes at least two exponent digits, as in 1e-06. Zeros after the sign are erased while
    // another digit follows them, so "1e-06" becomes "1e-6" and "1e+10" stays as it is.
    std::size_t digits = e + 1;
    if (digits < s.size() && (s[digits] == '-' || s[digits] == '+')) ++digits;
    while (digits + 1 < s.size() && s[digits] == '0') s.erase(digits, 1);
  }
  return s;
}

// --tol, with each method's default from the method table, wrapped at kHelpWidth.
std::string tolerance_help() {
  std::vector<std::string> groups;
  std::string group;
  const std::vector<method_entry>& table = method_table();
  for (std::size_t k = 0; k < table.size(); ++k) {
    // A method whose default_tol is NaN has no tolerance of its own and is left out of the list.
    if (std::isnan(table[k].default_tol)) continue;
    group += (group.empty() ? "" : ", ") + std::string(table[k].name);
    const bool last_of_group =
        k + 1 == table.size() || table[k + 1].default_tol != table[k].default_tol;
    // A group closes when the next entry's default differs, so only neighbours in the table share
    // a group. Defaults 1e-6, 1e-6, 1e-9 in three consecutive entries give two groups: the first
    // two names with default 1e-6, and the third with 1e-9. A repeated default further on starts a
    // new group.
    if (last_of_group) {
      groups.push_back(group + " (default " + short_number(table[k].default_tol) + ")");
      group.clear();
    }
  }
  std::string words = "target width for ";
  for (std::size_t g = 0; g < groups.size(); ++g) {
    // Groups are joined by commas, with " and " before the last, so three groups read "A, B and
    // C".
    if (g > 0) words += g + 1 == groups.size() ? " and " : ", ";
    words += groups[g];
  }
  std::string out = "  --tol EPS";
  // "  --tol EPS" is 11 characters and is padded to column 20, where every option's description
  // begins.
  out += std::string(kDescriptionColumn - out.size(), ' ');
  std::size_t line_start = 0;
  std::size_t from = 0;
  bool first_word = true;
  while (from < words.size()) {
    std::size_t to = words.find(' ', from);
    if (to == std::string::npos) to = words.size();
    const std::string word = words.substr(from, to - from);
    // Greedy wrapping: a word moves to a new line when the blank plus the word would take the line
    // past kHelpWidth. The line is counted from line_start, just after the last line end, so the
    // indent counts. The first word is always placed, and a word wider than the line still gets a
    // line of its own.
    if (!first_word && out.size() - line_start + 1 + word.size() > kHelpWidth) {
      out += '\n';
      line_start = out.size();
      out += std::string(kDescriptionColumn, ' ');
    } else if (!first_word) {
      out += ' ';
    }
    out += word;
    first_word = false;
    // Skips the blank after the word; after the last word, from passes words.size() and the loop
    // ends.
    from = to + 1;
  }
  return out + "\n";
}

}  // namespace

// Each case assigns, so a later occurrence of an option overwrites an earlier one; fields of out
// for options not given keep the values out came with.
std::string parse_options(int argc, char** argv, options& out) {
  optind = 0;  // full re-initialisation of getopt
  opterr = 0;  // messages are ours
  for (;;) {
    // This is the argument about to be read: optind is 0 before the first call, when reading
    // begins at argv[1]. An unknown option is named from it, because getopt_long may already have
    // moved optind past it.
    const int before = optind == 0 ? 1 : optind;
    // The leading ':' makes a missing value return ':' instead of '?', so the two faults reach
    // different cases; 'n' takes a value and 'h' takes none.
    const int code = getopt_long(argc, argv, ":n:h", kLongOptions, nullptr);
    if (code == -1) break;
    switch (code) {
      case kMu:
        // Both the one- and two-dimensional texts take the value, since --dim may come later on
        // the line and decides which one is used.
        out.texts.mu = out.plane.mu = optarg;
        break;
      case kNu:
        out.texts.nu = out.plane.nu = optarg;
        break;
      case kCost:
        out.texts.cost = out.plane.cost = optarg;
        break;
      case kDim: {
        const std::string text = trimmed(optarg);
        // Only "1" or "2" are accepted after trimming, so "2.0" and "02" are refused; the message
        // quotes the value as given.
        if (text != "1" && text != "2") return "--dim: " + quoted(optarg) + " is not 1 or 2";
        out.dim = text == "1" ? 1 : 2;
        break;
      }
      case kMethod: {
        const std::string m = optarg;
        if (m == "auto") {
          // auto is kept as a null method, and the checks after the loop read null as auto.
          out.method = nullptr;
        } else if (const method_entry* named = method_named(m)) {
          out.method = named;
        } else {
          return "--method: " + quoted(m) + " is not one of auto, " + method_names(false);
        }
        break;
      }
      case 'n': {
        const std::string text = trimmed(optarg);
        char* end = nullptr;
        errno = 0;
        // strtol reports overflow only through errno, so errno is cleared first. *end must reach
        // the end, so "1e3" stops at 'e' and "300x" at 'x' and both are refused, as is an empty or
        // blank value.
        const long v = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || errno != 0 || v < kMinCells || v > kMaxCells) {
          return "-n: " + quoted(optarg) + " is not a whole number from " +
                 std::to_string(kMinCells) + " to " + std::to_string(kMaxCells);
        }
        out.n = static_cast<int>(v);
        // Set even when the value equals the default, so --dim 2 can refuse any explicit -n.
        out.cells_given = true;
        break;
      }
      case kTol: {
        const std::string text = trimmed(optarg);
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // strtod reads "inf" and "nan", which isfinite refuses; !(v > 0.0) refuses zero, negatives
        // and NaN alike.
        if (text.empty() || *end != '\0' || !std::isfinite(v) || !(v > 0.0)) {
          return "--tol: " + quoted(optarg) + " is not a positive number";
        }
        out.tol = v;
        break;
      }
      case kTimeLimitOption: {
        const std::string text = trimmed(optarg);
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // Unlike --tol, zero is allowed here; !(v >= 0.0) refuses negatives and NaN.
        if (text.empty() || *end != '\0' || !std::isfinite(v) || !(v >= 0.0)) {
          return "--time-limit: " + quoted(optarg) + " is not a number of seconds >= 0";
        }
        out.time_limit = v;
        break;
      }
      case kLp:
        // The checks after the loop take an empty lp_file to mean that no file was asked for, so
        // an empty name is refused here instead of being ignored.
        if (*optarg == '\0') return "--lp: the file name is empty";
        out.lp_file = optarg;
        break;
      case kJson:
        out.json = true;
        break;
      case kProgress:
        out.progress = true;
        break;
      case kNormalise:
        out.normalise = true;
        break;
      case 'h':
        out.help = true;
        break;
      case ':':
        // After a missing value, optind already points past the option, so optind - 1 is the
        // option as written, for example "--mu" as the last argument.
        return cut(written(argv, optind - 1)) + ": a value is missing";
      default: {
        // Reached on '?', which covers an unknown option, a value given to an option that takes
        // none, and an ambiguous abbreviation; the checks below tell these apart.
        const std::string arg = written(argv, before < argc ? before : optind - 1);
        const std::size_t equals = arg.find('=');
        // For "--json=1" getopt_long sets optopt to kJson, while an unknown name sets it to 0,
        // which takes_no_value rejects; so only known flags reach this message.
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos && takes_no_value(optopt)) {
          return cut(arg.substr(0, equals)) + ": the option takes no value";
        }
        if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
          // Without '=', equals is npos and the subtraction wraps, so substr takes the rest of the
          // argument: "--m" gives "m", which matches mu and method.
          const std::vector<std::string> begun = options_begun_by(arg.substr(2, equals - 2));
          // Fewer than two matches fall through to the unknown-option message.
          if (begun.size() > 1) {
            std::string names;
            for (const std::string& name : begun) names += (names.empty() ? "--" : ", --") + name;
            return cut(arg.substr(0, equals)) + ": ambiguous abbreviation of " + names;
          }
        }
        return cut(arg) + ": unknown option";
      }
    }
  }
  // GNU getopt_long moves operands after the options, so optind < argc means at least one operand
  // was given, and otbounds takes none.
  if (optind < argc) return cut(argv[optind]) + ": unexpected argument";
  // The --dim 2 rules are checked only after the loop because the options they join may come in
  // any order; this branch returns before the one-dimensional --lp check.
  if (out.dim == 2) {
    if (out.method != nullptr && out.method != method_named("grid") &&
        out.method != method_named("refine")) {
      return std::string("--method: ") + out.method->name +
             " is for --dim 1; --dim 2 takes auto, grid or refine";
    }
    if (out.cells_given) return "-n: --dim 2 refines its grids until --tol is reached";
    if (!out.lp_file.empty()) {
      return "--lp: --dim 2 writes no programme (its programmes are sparse and grow while "
             "they are solved)";
    }
    return std::string();
  }
  // In one dimension --lp is refused only with an explicit method that writes no programme; auto,
  // held as null, passes.
  if (out.method != nullptr && !out.method->writes_lp && !out.lp_file.empty()) {
    return "--lp: only the " + std::string(lp_writer().name) + " method solves a linear programme";
  }
  return std::string();
}

std::string help_text() {
  // A default-built options supplies the default -n, so the help shows the struct's own initial
  // value.
  const options defaults;
  std::string text = R"help(Usage: otbounds [OPTION]...
Encloses the continuous optimal-transport cost between two densities on [0, 1]
in an interval [L, U] that provably contains it (outward-rounded interval
arithmetic throughout). Without options: mu = 1, nu = (3/2)*(-(y^2)+1),
cost = (x-y)^2, whose exact value is 2/105.

  --mu TEXT         density of the first marginal, in x on [0, 1] (default "1")
  --nu TEXT         density of the second marginal, in y on [0, 1]
                    (default "(3/2)*(-(y^2)+1)")
  --cost TEXT       transport cost in x and y (default "(x-y)^2")
)help";
  // The --method list and the --tol line come from the method table and sit between the fixed
  // parts of the text.
  text += method_help();
  text += "  -n, --cells N     cells per marginal for grid (default ";
  text += std::to_string(defaults.n);
  text += ", at most ";
  text += std::to_string(kMaxCells);
  text += ")\n";
  text += tolerance_help();
  text += R"help(  --lp FILE         write the grid's discrete programme in CPLEX LP format,
                    exactly (masses in units of 2^-40 that sum to the same
                    total on both sides, so exact solvers read the same problem)
                    (--lp with auto runs the grid, which is the method that
                    has one; with another method it is an error)
  --time-limit S    stop refining after S seconds (default 40) with the best
                    enclosure so far; the note then says that the tolerance
                    was not reached
  --normalise       divide each density by an enclosure of its total mass
                    (printed in the note); the bounds hold for every mass in
                    that enclosure
  --json            print the result as one JSON object (keys lower, upper,
                    width, method, n, cells or pieces, eps, seconds, note,
                    phases)
  --progress        show the progress on standard error: a bar redrawn in
                    place on a terminal, else one line per phase
  --dim D           1 (default) or 2: with 2, mu is a density in x1, x2 on the
                    unit square (default "1"), nu in y1, y2 (default
                    "4*(1+y1)*(1+y2)/9"), the cost a text in x1, x2, y1, y2
                    (default "(x1-y1)^2+(x2-y2)^2", exact value 1/135), and
                    --method is auto, grid or refine:
                      grid      any cost; m x m cells per side, m doubled
                                until --tol (first order: slow to narrow)
                      refine    bilinear potentials and hat functions on
                                m x m cells (second order where the cost's
                                second derivatives are bounded)
                      auto      separable when both densities are products
                                of factors in one variable and the cost a
                                sum of terms in (x1, y1) and (x2, y2) (the
                                sum of two one-dimensional enclosures);
                                else refine when the cost's second
                                derivatives are proved bounded on the
                                4-cube, else grid
                    --tol is the target width (default 1e-3); -n and --lp
                    are refused; --time-limit (the same default, 40 s)
                    stops grid and refine between grids and between
                    solves, not inside one
  -h, --help        print this help and exit

Texts use the toolkit's expression language: + - * / ^ ( ), sin cos exp ln sqrt
tan atan sinh cosh sqr, decimal numbers; exponents must be whole constants.
A decimal constant that no double holds (0.1, 1e-400) is enclosed between the
two doubles around it: the certificate holds for the numbers as written, and
the note names those constants.
A density must be defined, bounded and (by its enclosure) not negative on
[0, 1]; its total mass is enclosed to a width of 1e-9 or the text is refused,
and that enclosure must contain 1 (unless --normalise).
The cost must be proved defined and bounded on the unit square (no division
by a number that may be 0, no ln or sqrt outside its domain, no overflow).
The note says which order of quadrature was used for the masses (4, 2 or 0:
derivatives too long to build are not built) and, for monotone, for the pieces.
Long texts are limited by budgets of work: a grid too large for a long cost is
refused with the largest -n that fits. Refinement (refine, monotone, antitone)
also stops at --time-limit with the best enclosure so far.

Examples:
  otbounds
  otbounds --method grid -n 1000
  otbounds --nu "2*y" --tol 1e-10
  otbounds --cost "-((x-y)^2)" --json
  otbounds --mu "6*x*(1-x)" --cost "sqrt(sqr(x-y)+1)" --progress
  otbounds --mu "exp(x)/(2.718281828-1)" --normalise
  otbounds --dim 2 --tol 1e-4 --progress

Exit status: 0 on success (both ends of the enclosure finite), 2 when an
option or a text is rejected (one line on standard error naming the option;
quoted texts are cut when long, control characters written as \n, \x1b),
1 when the LP file cannot be written (an earlier file at that path is left as
it was), 3 when an end of the enclosure could not be bounded (one line saying
which end and why).
)help";
  return text;
}

}  // namespace otbounds
