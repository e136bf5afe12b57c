// A system of ordinary differential equations given as texts: one equation per
// component, "name = right-hand side", the right-hand sides in the components'
// names and, optionally, the time t.
#ifndef ODE_SYSTEM_H
#define ODE_SYSTEM_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "expression/expression.h"
#include "ode/taylor_program.h"

struct ode_system {
  // The components in the order given, then "t" when a right-hand side reads the
  // time: the system is made autonomous with t' = 1, t(0) = 0.
  std::vector<std::string> names;
  std::vector<expression> rhs;
  bool reads_time = false;
  taylor_program program;
};

// The system of the equations (name, right-hand side text). Nothing, with a
// one-line reason in error, when a name is not a variable name of the expression
// language, is "t" or comes twice, or when a right-hand side does not parse
// (or skips characters other than blanks), reads a name that is neither a
// component nor t, or has a form the Taylor recurrences do not take (a
// partial-derivative symbol, an exponent that is not a constant integer). What
// the parser prints is held back.
std::optional<ode_system> make_system(
    const std::vector<std::pair<std::string, std::string>>& equations, std::string& error);

#endif
