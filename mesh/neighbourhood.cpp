#include <cstddef>
#include <iterator>
#include <utility>

#include "mesh/mesh.h"

namespace {

bool valid_position(const std::vector<domain>& cells, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < cells.size();
}

}  // namespace

bool mesh::voisin(int i, int j) {
  // A position outside cells names no cell, and no cell has it as a neighbour.
  if (!valid_position(cells, i) || !valid_position(cells, j)) return false;
  // Cell i is the receiver of disjoint: it gains cell j's names that it lacks.
  return !cells[static_cast<std::size_t>(i)].disjoint(cells[static_cast<std::size_t>(j)]);
}

mesh mesh::boundary() const {
  mesh result;
  // Keeps the count of the source: every face is cut into that many parts.
  result.divisions = divisions;
  for (const domain& face : faces) result.myinsert(mesh(face, divisions));
  return result;
}

void mesh::myinsert(mesh m) {
  cells.insert(cells.end(), std::make_move_iterator(m.cells.begin()),
               std::make_move_iterator(m.cells.end()));
}

domain mesh::wrapping(std::vector<int> list) const {
  // Positions outside cells are skipped; with no valid position the hull is the box
  // with no components.
  domain wrapped;
  bool started = false;
  for (const int position : list) {
    if (!valid_position(cells, position)) continue;
    const domain& cell = cells[static_cast<std::size_t>(position)];
    if (started) {
      wrapped = wrapped.hull(cell);
    } else {
      wrapped = cell;
      started = true;
    }
  }
  return wrapped;
}
