/*
 * Builds an ode_system from NAME=RHS pairs. Each name must be a variable name, must not be t, and
 * must not repeat. Every right-hand side must then parse completely. When any right-hand side
 * reads t, t is appended as an extra component with right-hand side 1, which makes the system
 * autonomous. All trees are then compiled together into one taylor_program, and any failure
 * returns nullopt with the reason in error.
 */
#include "ode/system.h"

#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "expression/detail/parse.h"
#include "expression/node_kinds.h"

using namespace expression_detail;

namespace {

// The text parsed completely: accepted, and nothing skipped but blanks.
std::optional<expression> parse_whole(const std::string& text) {
  std::string printed;
  expression e = expression_held_back(text, printed);
  const parse_outcome outcome = last_parse_outcome();
  if (outcome.status != parse_status::accepted || e.tree.empty()) return std::nullopt;
  // When the parser reports skipped characters, the text in printed may hold only whitespace, or
  // the parse is refused.
  if (outcome.skipped_characters) {
    for (char c : printed) {
      if (!std::isspace(static_cast<unsigned char>(c))) return std::nullopt;
    }
  }
  return e;
}

// A name is a variable name when it parses, alone, into one variable record of
// that name (so "sin", "2x" or "x y" are not).
bool is_variable_name(const std::string& name) {
  const std::optional<expression> e = parse_whole(name);
  // The name must parse to exactly one node, of variable kind, whose symbol equals the name as
  // written.
  return e && e->tree.size() == 1 && e->tree[0].type == code(Kind::Variable) &&
         e->tree[0].symbol == name;
}

}  // namespace

std::optional<ode_system> make_system(
    const std::vector<std::pair<std::string, std::string>>& equations, std::string& error) {
  ode_system s;
  if (equations.empty()) {
    error = "no equation";
    return std::nullopt;
  }
  for (const auto& [name, text] : equations) {
    if (!is_variable_name(name)) {
      error = "\"" + name + "\" is not a variable name";
      return std::nullopt;
    }
    if (name == "t") {
      error = "t is the time and cannot be a component";
      return std::nullopt;
    }
    // The scan over earlier names catches duplicates before any right-hand side is parsed.
    for (const std::string& other : s.names) {
      if (other == name) {
        error = "two equations for " + name;
        return std::nullopt;
      }
    }
    s.names.push_back(name);
  }
  std::vector<std::vector<Node>> trees;
  for (const auto& [name, text] : equations) {
    std::optional<expression> e = parse_whole(text);
    if (!e) {
      error = "the right-hand side of " + name + " does not parse: " + text;
      return std::nullopt;
    }
    for (const Node& node : e->tree) {
      // Any variable node named t marks the system as reading time, since t can never be a
      // component name.
      if (node.type == code(Kind::Variable) && node.symbol == "t") s.reads_time = true;
    }
    trees.push_back(e->tree);
    s.rhs.push_back(std::move(*e));
  }
  std::vector<std::string> names = s.names;
  // t comes after every named component, so the components follow the order of the equations, with
  // t last.
  if (s.reads_time) {
    names.push_back("t");
    expression one("1");
    trees.push_back(one.tree);
    s.rhs.push_back(one);
  }
  std::string fault;
  std::optional<taylor_program> p = taylor_program::compile(trees, names, fault);
  if (!p) {
    // Which equation: compile each alone for the message.
    for (std::size_t i = 0; i < equations.size(); ++i) {
      std::string one_fault;
      if (!taylor_program::compile({trees[i]}, names, one_fault)) {
        error = "the right-hand side of " + equations[i].first + " has " + one_fault;
        return std::nullopt;
      }
    }
    error = fault;
    return std::nullopt;
  }
  // The stored names now include t when it was appended, matching the program's components.
  s.names = names;
  s.program = std::move(*p);
  return s;
}
