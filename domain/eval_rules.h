// The interval rule of every node kind, in one place for the two evaluators that
// must agree bit for bit: the walk over a tree (eval.cpp) and the compiled
// evaluator (compiled.h).
#ifndef DOMAIN_EVAL_RULES_H
#define DOMAIN_EVAL_RULES_H

#include <string>

#include "domain/domain.h"
#include "expression/node.h"
#include "expression/node_kinds.h"
#include "interval/interval.h"

// The one answer for "no rule gives an enclosure here" (a partial-derivative
// symbol, an unknown kind, a link outside the tree, a power without an integer
// exponent): the whole line contains every value, so it is never wrong, and
// callers see it as "nothing known".
interval unknown_enclosure();

// The box's component name, or [0, 0] when the box lacks it: the value a subscript
// lookup on a copy of the box gives, without inserting anything.
interval variable_enclosure(const domain& box, const std::string& name);

// The value of a variable that is not given at all: [0, 0], as for a box that
// lacks the name.
interval absent_variable();

// The integer exponent of a power node: the upper bound of the exponent's
// enclosure, truncated toward zero. False when that bound is NaN (empty exponent)
// or does not truncate into the int range.
bool integer_exponent(const interval& exponent, int& n);

// One node's interval operation on the enclosures of its operands (left, right;
// unused ones are ignored). Leaves read the node (r: its value) or the box (V: its
// symbol); operators read neither. Encloses the node's value wherever the operand
// enclosures enclose the operands'.
interval apply_rule(Kind kind, const Node& node, const domain& box, const interval& left,
                    const interval& right);

#endif
