// Taylor series of expressions: in doubles along the all-ones direction, and in
// interval arithmetic composed with given series (for ODE right-hand sides).
#ifndef DOMAIN_TAYLOR_H
#define DOMAIN_TAYLOR_H

#include <map>
#include <string>
#include <vector>

#include "expression/node.h"
#include "interval/interval.h"

class domain;

// For each variable name, its series: index k holds the coefficient of t^k.
class taylor {
 public:
  std::map<std::string, std::vector<interval>> series;
};

// Coefficients 0..order of the subtree rooted at index, every variable v replaced
// by (lower bound of v in box) + t. Plain round-to-nearest doubles.
std::vector<double> Taylor(const std::vector<Node>& tree, int index, const domain& box, int order);
// Interval coefficients 0..order of the subtree rooted at index, every variable
// replaced by its series in u. Every coefficient is an outward-rounded enclosure.
std::vector<interval> Taylor_ode(std::vector<Node> tree, int index, taylor u, int order);

#endif
