// Meshes: a box cut into equal cells kept in a fixed order, with the faces of the
// box. This header declares every public name of the mesh subsystem.
#ifndef MESH_MESH_H
#define MESH_MESH_H

#include <string>
#include <vector>

#include "domain/domain.h"

class mesh {
 public:
  std::vector<domain> cells;
  domain box;
  std::vector<domain> faces;
  int divisions;

  mesh();                   // no cells, empty box, no faces, divisions 0
  explicit mesh(domain D);  // the single cell D, the faces of D, divisions 1
  // D cut into n parts along each variable of positive width; the cells cover D,
  // each inside it. A variable with an infinite bound: no cells, and one line
  // "ERREUR: mesh: ..." on standard error (see cut).
  mesh(domain D, int n);

  // Every cell cut into n parts along name: bounds j*step + lo in round-to-nearest
  // (step = (hi - lo)/n), the last part ending at hi exactly. A cell that lacks
  // name gains it as [0, 0] and stays whole, as does one of width 0 in name.
  // When some cell has an infinite bound in name, the result has no cells and one
  // line "ERREUR: mesh: <name> in [lo, hi] is unbounded and has no equal parts; no
  // cells" goes to standard error. The receiver is not changed.
  mesh cut(std::string name, int n) const;
  int which_one(domain b) const;
  void out() const;

  bool voisin(int i, int j);
  mesh boundary() const;
  void myinsert(mesh m);
  domain wrapping(std::vector<int> list) const;
};

#endif
