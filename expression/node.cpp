/*
 * Defines the default record: left, right and reserved -1, everything else zero or empty.
 */
#include "expression/node.h"

Node::Node()
    : type(0), name{}, rounding(0), number(0), left(-1), right(-1), reserved(-1), value(0.0) {}
