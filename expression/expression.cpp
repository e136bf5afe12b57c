#include "expression/expression.h"

#include <sys/mman.h>

#include <cstdint>

#include "expression/print.h"
#include "expression/scanner.h"

namespace {

// A copy of records in memory of its own. A large tree is fresh memory that the
// kernel hands out page by page, and with 4 KiB pages those faults cost more
// than the whole parse; asking for huge pages on it makes them a few hundred
// times fewer. Advice only: where the system does not give huge pages,
// nothing changes.
std::vector<Node> copy_of(const std::vector<Node>& records) {
  std::vector<Node> copy;
  copy.reserve(records.size());
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
  const std::size_t bytes = records.size() * sizeof(Node);
  if (bytes >= 4 * kHuge) {
    // The whole huge pages inside the block.
    const auto start = reinterpret_cast<std::uintptr_t>(copy.data());
    const std::uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHuge - 1);
    if (first < end) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  }
#endif
  copy.insert(copy.end(), records.begin(), records.end());
  return copy;
}

}  // namespace

expression::expression() = default;

expression::expression(std::string source) : text(std::move(source)) {
  creation_arbre_de_node();
  variables_eq();
}

void expression::creation_arbre_de_node() {
  liste_symboles.clear();
  arbre_de_node.clear();
  const std::string input = text + ";";
  yy_scan_string(input.c_str());
  yyparse();
  // The parse may stop early; whatever input is left is of no further use, and
  // releasing the scan buffer here keeps nothing allocated between parses.
  yylex_destroy();
  // The process-wide vector keeps its records (and its capacity) until the next
  // parse; the expression gets an exact-size copy.
  tree = copy_of(arbre_de_node);
}

void expression::variables_eq() {
  variables = tree_variables(tree, static_cast<int>(tree.size()) - 1);
}

void expression::ArbreToChaine() {
  text = tree_text(tree, static_cast<int>(tree.size()) - 1);
}
