#include "expression/expression.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "expression/detail/globals.h"
#include "expression/detail/parse.h"
#include "expression/detail/print.h"
#include "expression/detail/scanner.h"
#include "expression/detail/tree.h"

using namespace expression_detail;

namespace {

// Room for count records in records, which holds none. A large tree is fresh
// memory that the kernel hands out page by page, and with 4 KiB pages those
// faults cost more than the whole parse; asking for huge pages on it makes them a
// few hundred times fewer. Advice only: where the system gives no huge pages,
// nothing changes.
void make_room(std::vector<Node>& records, std::size_t count) {
  records.reserve(count);
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
  const std::size_t bytes = records.capacity() * sizeof(Node);
  if (bytes >= 4 * kHuge) {
    // The whole huge pages inside the block.
    const auto start = reinterpret_cast<std::uintptr_t>(records.data());
    const std::uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHuge - 1);
    if (first < end) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  }
#endif
}

// Room enough for the records a parse of text appends, found in one quick pass:
// every record comes from an operator character (+ - * / ^) or from a run of
// letters and digits (a name, a function keyword, or a number with its point and
// signed exponent), and each of those gives at most one record. Operators count
// only up to two per run and 200 more (a binary operator and a unary minus per
// operand, and the minus signs the parser's stack can hold): a text of operators
// alone appends no record and must not reserve memory for it. Reserving once
// spares the node vector its doublings (each a copy into fresh memory) on a text
// larger than any before; a text that needs more simply grows the vector.
std::size_t records_expected(const std::string& text) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto alnum = [&](char c) {
    return digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  };
  std::size_t runs = 0;
  std::size_t operators = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^') ++operators;
    if (!alnum(c)) {
      ++i;
      continue;
    }
    ++runs;
    const bool number = digit(c);
    for (++i; i < text.size(); ++i) {
      const char d = text[i];
      const char before = text[i - 1];
      const bool exponent_sign = (d == '+' || d == '-') && (before == 'e' || before == 'E');
      if (!alnum(d) && !(number && (d == '.' || exponent_sign))) break;
    }
  }
  return runs + std::min(operators, 2 * runs + 200);
}

// The names of the V and p records under the last record, a power contributing
// only its base: the set the walk of print.h's tree_variables collects, found in
// one pass over the records instead. Why the pass finds the same records: a
// walker follows only links below the record that holds them, so every record it
// reaches has a larger-numbered parent that it reached before; going from the
// last record down, each record's mark is therefore final before its turn, and
// the marked records are exactly those the walk reaches. A record linked by
// several parents is read once here (the walk reads it once per path), which
// changes nothing in a set.
std::set<std::string> marked_variables(const std::vector<Node>& tree) {
  std::set<std::string> names;
  if (tree.empty()) return names;
  std::vector<char> reached(tree.size(), 0);
  reached.back() = 1;
  const auto reach = [&reached](int parent, int child) {
    if (child >= 0 && child < parent) reached[static_cast<std::size_t>(child)] = 1;
  };
  name_inserter inserter(names);
  for (int at = static_cast<int>(tree.size()) - 1; at >= 0; --at) {
    if (reached[static_cast<std::size_t>(at)] == 0) continue;
    const Node& node = tree[static_cast<std::size_t>(at)];
    // A code outside the language matches no case: a leaf without a name, as
    // for the walk.
    switch (static_cast<Kind>(node.type)) {
      case Kind::Variable:
      case Kind::Partial:
        inserter.insert(node.symbol);
        break;
      case Kind::Constant:
        break;
      case Kind::Sum:
      case Kind::Difference:
      case Kind::Product:
      case Kind::Quotient:
        reach(at, node.left);
        reach(at, node.right);
        break;
      // Variables that occur only in an exponent are not counted.
      case Kind::Power:
      case Kind::Negation:
      case Kind::Sine:
      case Kind::Cosine:
      case Kind::Tangent:
      case Kind::Arctangent:
      case Kind::Exponential:
      case Kind::Logarithm:
      case Kind::SquareRoot:
      case Kind::Square:
      case Kind::HypCosine:
      case Kind::HypSine:
        reach(at, node.left);
        break;
    }
  }
  return names;
}

}  // namespace

expression::expression() = default;

expression::expression(std::string source) : text(std::move(source)) {
  creation_arbre_de_node();
  // An accepted parse knows its variables without reading its records again.
  if (!last_parse_variables(variables)) variables_eq();
}

void expression::creation_arbre_de_node() {
  liste_symboles.clear();
  // The count never exceeds the length of the text (each record has a character
  // of its own), so a vector with that much room needs no count. Growing drops
  // the earlier records first rather than move them into the new room.
  if (arbre_de_node.capacity() < text.size()) {
    const std::size_t expected = records_expected(text);
    if (arbre_de_node.capacity() < expected) {
      arbre_de_node.clear();
      make_room(arbre_de_node, expected);
    }
  }
  // What yy_scan_string(text + ";") would scan, with one copy instead of two:
  // the text up to its first NUL (and the ";" only when it has none), followed by
  // the two NULs that end flex's buffer.
  const std::size_t seen = std::min(text.find('\0'), text.size());
  std::string input;
  try {
    input.reserve(seen + 3);
  } catch (const std::bad_alloc&) {
    // The scanner's own answer when yy_scan_string cannot copy its text: one
    // line on standard error and exit status 2.
    std::fputs("out of dynamic memory in yy_scan_bytes()\n", stderr);
    std::exit(2);
  }
  input.append(text, 0, seen);
  if (seen == text.size()) input += ';';
  input.append(2, '\0');
  yy_scan_buffer(input.data(), input.size());
  parse_over_records();
  // The parse may stop early; whatever input is left is of no further use, and
  // releasing the scan buffer here keeps nothing allocated between parses.
  yylex_destroy();
  // The process-wide vector keeps its records (and its capacity) until the next
  // parse; the expression gets an exact-size copy.
  std::vector<Node> copy;
  make_room(copy, arbre_de_node.size());
  copy.insert(copy.end(), arbre_de_node.begin(), arbre_de_node.end());
  tree = std::move(copy);
}

void expression::variables_eq() {
  variables = marked_variables(tree);
}

void expression::ArbreToChaine() {
  text = tree_text(tree, root_of(tree));
}
