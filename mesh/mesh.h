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
  mesh(domain D, int n);    // D cut into n parts along each variable of positive width

  mesh cut(std::string name, int n) const;
  int which_one(domain b) const;
  void out() const;

  bool voisin(int i, int j);
  mesh boundary() const;
  void myinsert(mesh m);
  domain wrapping(std::vector<int> list) const;
};

#endif
