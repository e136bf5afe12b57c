#include "mesh/mesh.h"

#include <cmath>
#include <cstddef>
#include <iostream>
#include <limits>
#include <sstream>
#include <utility>

#include "mesh/equal_pieces.h"

mesh::mesh() : divisions(0) {}

// The box is its own single cell: one part along each variable, so divisions is 1.
mesh::mesh(domain D) : cells{D}, box(D), faces(D.boundary()), divisions(1) {}

mesh::mesh(domain D, int n) : mesh(std::move(D)) {
  for (const std::string& name : box.variables()) *this = cut(name, n);
  divisions = n;
}

mesh mesh::cut(std::string name, int n) const {
  mesh result;
  result.box = box;
  result.faces = faces;
  result.divisions = divisions;
  // Room for exactly the pieces to come: only cells of nonzero width in name are
  // multiplied by n, so a mesh that is flat in name (a face, a variable of zero
  // width after a cut one) asks for no more than it keeps.
  if (n > 0) {
    std::size_t pieces = 0;
    for (const domain& source : cells) {
      const auto it = source.intervals.find(name);
      const bool whole = it == source.intervals.end() || it->second.sup() - it->second.inf() == 0;
      pieces += whole ? 1 : static_cast<std::size_t>(n);
    }
    result.cells.reserve(pieces);
  }
  // A cell unbounded in name has no n equal parts: the mesh refuses it whole
  // rather than give cells of NaN bounds that leave part of the box uncovered.
  for (const domain& source : cells) {
    const auto it = source.intervals.find(name);
    if (it == source.intervals.end() ||
        !(std::isinf(it->second.inf()) || std::isinf(it->second.sup())))
      continue;
    std::ostringstream line;
    line << "ERREUR: mesh: " << name << " in " << it->second
         << " is unbounded and has no equal parts; no cells\n";
    std::cerr << line.str() << std::flush;
    result.cells.clear();
    return result;
  }
  for (const domain& source : cells) {
    domain cell = source;
    // Subscript on the copy: a cell that lacks name gains it as [0, 0] and, having
    // width 0 there, stays whole (its own single piece).
    const equal_pieces pieces(cell.intervals[name], n);
    for (int j = 0; j < pieces.count(); ++j) {
      domain piece = cell;
      piece.intervals[name] = pieces[j];
      result.cells.push_back(std::move(piece));
    }
  }
  return result;
}

int mesh::which_one(domain b) const {
  const double n = divisions;
  int position = 0;
  for (const auto& [name, component] : box.intervals) {
    const double lo = component.inf();
    const double hi = component.sup();
    // A variable of zero width was never cut, so it has no index in the cell order.
    if (hi - lo == 0) continue;
    const auto it = b.intervals.find(name);
    const double corner = it == b.intervals.end() ? 0.0 : it->second.inf();
    double t = (corner - lo) * n / (hi - lo);
    // Finite numbers far apart overflow that formula: hi - lo beyond DBL_MAX gives 0
    // or NaN, (corner - lo)·n beyond it gives inf, for a corner inside the box
    // ([-1e308, 1e308], or [0, 1e306] in 1000 cells). The ratio of the halved
    // differences cannot overflow, and halving numbers that large is exact.
    if ((std::isinf(hi - lo) || std::isinf(t)) && std::isfinite(corner) && std::isfinite(lo) &&
        std::isfinite(hi)) {
      t = (corner / 2 - lo / 2) / (hi / 2 - lo / 2) * n;
    }
    const double index = std::floor(t);
    const double next = position * n + index;
    // Outside the int range (or NaN) there is no position to truncate to; -1 names
    // no cell, like every other corner outside the box.
    constexpr double below = static_cast<double>(std::numeric_limits<int>::min()) - 1.0;
    constexpr double above = static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
    if (!(next > below && next < above)) return -1;
    position = static_cast<int>(next);
  }
  return position;
}

void mesh::out() const {
  for (const domain& cell : cells) cell.out();
}
