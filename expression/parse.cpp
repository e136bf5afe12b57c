#include "expression/detail/parse.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "expression/detail/globals.h"
#include "expression/detail/scanner.h"
#include "parser.hpp"

using namespace expression_detail;

namespace {

// Where the running parse prints: standard output, or a caller's string.
std::string* held_back = nullptr;
bool skipped = false;
parse_outcome last;
// Started afresh by every parse: liste_symboles may have been cleared since.
name_inserter symbols(liste_symboles);
// The position in arbre_de_node of the running parse's next record. Records at
// and past it are left from an earlier parse and are written over.
std::size_t next = 0;
// Where the running parse started in arbre_de_node.
std::size_t first_record = 0;
// The V and p records of the running parse, in the order it appends them, with
// the element of liste_symboles that holds a variable's name (none for p).
struct named_record {
  int position;
  const std::string* name;
};
std::vector<named_record> named;
// (base, exponent) positions of its powers, in the order it appends them.
std::vector<std::pair<int, int>> powers;

void print(const char* bytes, std::size_t count) {
  if (held_back != nullptr) {
    held_back->append(bytes, count);
  } else {
    std::fwrite(bytes, 1, count, stdout);
  }
}

}  // namespace

const std::string& name_inserter::insert(const std::string& name) {
  // Any spread of names over the slots is correct; this one is cheap and tells
  // apart the short names of a text.
  const std::size_t length = name.size();
  const std::size_t slot = length == 0 ? 0
                                       : (length * 7 + static_cast<unsigned char>(name[0]) * 3 +
                                          static_cast<unsigned char>(name[length - 1])) %
                                             recent_.size();
  const std::string* recent = recent_[slot];
  // Names are short: comparing their bytes here beats a call to memcmp.
  if (recent != nullptr && recent->size() == length &&
      std::equal(name.begin(), name.end(), recent->begin(),
                 [](char a, char b) { return a == b; })) {
    return *recent;
  }
  recent = &*names_->insert(name).first;
  recent_[slot] = recent;
  return *recent;
}

void expression_detail::note_variable(const Node& record) {
  named.push_back({record.number, &symbols.insert(record.symbol)});
}

void expression_detail::note_partial(const Node& record) {
  named.push_back({record.number, nullptr});
}

void expression_detail::note_power(int base, int exponent) {
  powers.emplace_back(base, exponent);
}

bool expression_detail::last_parse_variables(std::set<std::string>& names) {
  if (last.status != parse_status::accepted || first_record != 0) return false;
  // Why the result is the walk's: an accepted parse links every record it
  // appended into one tree whose root is its last record, and it builds each
  // subtree before its parent and without a record of another subtree in
  // between, so a power's exponent is the run of records after its base up to
  // the exponent's root. The walk from the root skips exactly the records inside
  // some exponent: a record outside every exponent is reached through bases and
  // operands only.
  //
  // Both lists go from the last record down; the powers' exponents then end ever
  // further left. run is the first exponent that starts left of the record, the
  // one that ends furthest right among those: the record lies inside some
  // exponent exactly when it lies inside this one.
  //
  // A variable's name is an element of liste_symboles, the same one for every
  // record of that name, so a name met a short time before is told by its
  // address alone.
  std::set<std::string> found;
  std::array<const std::string*, 64> recent{};
  auto run = powers.rbegin();
  for (auto record = named.rbegin(); record != named.rend(); ++record) {
    while (run != powers.rend() && record->position <= run->first) ++run;
    if (run != powers.rend() && record->position <= run->second) continue;
    const std::string& name =
        record->name != nullptr ? *record->name
                                : arbre_de_node[static_cast<std::size_t>(record->position)].symbol;
    const std::string*& slot =
        recent[reinterpret_cast<std::uintptr_t>(&name) / sizeof(std::string) % recent.size()];
    if (slot == &name) continue;
    slot = &name;
    found.insert(name);
  }
  names = std::move(found);
  return true;
}

void expression_detail::parse_echo(const char* bytes, std::size_t count) {
  skipped = true;
  print(bytes, count);
}

void yyerror(const char* message) {
  const std::string line = "ERREUR: " + std::string(message) + "\n";
  print(line.data(), line.size());
}

namespace {

// Parses into arbre_de_node from position first on.
int parse_from(std::size_t first) {
  skipped = false;
  symbols = name_inserter(liste_symboles);
  next = first;
  first_record = first;
  named.clear();
  powers.clear();
  // Whichever way the parse ends, a throw included, arbre_de_node ends with its
  // last record: what an earlier parse left past it goes.
  struct drop_the_rest {
    ~drop_the_rest() {
      arbre_de_node.erase(arbre_de_node.begin() + static_cast<std::ptrdiff_t>(next),
                          arbre_de_node.end());
    }
  } dropping;
  const int result = grammar_parse();
  // bison's codes: 0 accepted, 1 syntax error, 2 stack exhausted.
  last.status = result == 0   ? parse_status::accepted
                : result == 1 ? parse_status::syntax_error
                              : parse_status::stack_exhausted;
  last.skipped_characters = skipped;
  return result;
}

}  // namespace

Node& expression_detail::next_record() {
  const std::size_t number = next++;
  Node* node = nullptr;
  if (number < arbre_de_node.size()) {
    // A record left from an earlier parse becomes a default record again.
    node = &arbre_de_node[number];
    node->~Node();
    new (node) Node();
  } else {
    node = &arbre_de_node.emplace_back();
  }
  node->number = static_cast<int>(number);
  return *node;
}

int yyparse() {
  return parse_from(arbre_de_node.size());
}

int expression_detail::parse_over_records() {
  return parse_from(0);
}

parse_outcome last_parse_outcome() {
  return last;
}

int grammar_lex() {
  const int token = yylex();
  if (token == FUNCTION || token == PARTIAL) grammar_lval = yylval.type;
  return token;
}

void grammar_error(const char* message) {
  yyerror(message);
}

expression expression_detail::expression_held_back(std::string text, std::string& printed) {
  // Restores the earlier destination also when the parse throws (std::bad_alloc).
  struct hold {
    std::string* outer;
    explicit hold(std::string& into) : outer(held_back) { held_back = &into; }
    ~hold() { held_back = outer; }
    hold(const hold&) = delete;
    hold& operator=(const hold&) = delete;
  } holding(printed);
  return expression(std::move(text));
}
