// The discretised Monge-Kantorovich transport problem on the unit square and its
// two linear programmes. Including this header gives every public name of the
// toolkit (expressions, boxes, meshes, transport).
#ifndef MONGE_MONGE_H
#define MONGE_MONGE_H

#include <vector>

#include "domain/domain.h"
#include "expression/expression.h"
#include "interval/interval.h"
#include "mesh/mesh.h"

class monge {
 public:
  expression mu;    // density of the first marginal, in x on [0, 1]
  expression nu;    // density of the second marginal, in y on [0, 1]
  expression cost;  // transport cost in x and y
  std::vector<interval> marginale_x;
  std::vector<interval> marginale_y;
  std::vector<std::vector<interval>> cout_xy;

  monge(expression mu, expression nu, expression cost);

  void construit_marginale(int n);
  void construit_cout(int n);
  double dual(int n);
  double primal(int n);
};

#endif
