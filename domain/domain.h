// Boxes of named intervals and every evaluation of a tree over a box or over Taylor
// series. This header declares every public name of the domain subsystem.
#ifndef DOMAIN_DOMAIN_H
#define DOMAIN_DOMAIN_H

#include <map>
#include <string>
#include <vector>

#include "domain/taylor.h"
#include "expression/expression.h"
#include "interval/interval.h"

// The output file of a box drawing: the drawing uses the path and nothing else.
class out_latex {
 public:
  std::string file;
  out_latex() = default;
  explicit out_latex(std::string path) : file(std::move(path)) {}
};

// A box: one interval per variable name, names in byte-wise order. A lookup of a
// missing name by subscript adds it as [0, 0].
class domain {
 public:
  std::map<std::string, interval> intervals;

  double width() const;                  // largest component width, at least 0
  domain center() const;                 // box of component midpoints
  domain inflate(double e) const;        // every component + [-e, e]
  int dimension() const;                 // number of components
  int topological_dimension() const;     // components that are not points
  domain operator+(domain other) const;  // component-wise, over this box's names
  domain operator-(domain other) const;
  domain intersect(domain other) const;
  domain hull(domain other) const;
  domain operator*(interval k) const;
  domain operator*(double d) const;
  domain direct_sum(domain other) const;  // union of names; other wins on shared ones
  bool subset(domain other) const;
  // Walks other's names; a name this box lacks is added to this box as [0, 0].
  bool disjoint(domain other);
  std::vector<std::string> variables() const;
  void out() const;  // one line per component on standard output

  domain corner(int i) const;
  // A name of choice that this box lacks is added to this box as [0, 0].
  domain corner(std::map<std::string, bool> choice);
  std::vector<domain> boundary() const;
  std::vector<domain> visibility(int i) const;
  // Appends one \psline of the x-y outline to the file; adds a missing x or y to
  // this box as [0, 0].
  void latex(out_latex target, std::string colour);
};

// Natural interval enclosure of the subtree rooted at index over box. The tree and
// the box are not changed; a variable the box lacks counts as [0, 0].
interval Eval(const std::vector<Node>& tree, int index, const domain& box);

#endif
