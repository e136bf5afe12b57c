#include "monge/monge.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "domain/detail/compiled.h"
#include "mesh/equal_pieces.h"

using namespace domain_detail;

namespace {

// Each cell of a marginal is cut into this many sub-cells for its Riemann sum,
// whatever the number of cells.
constexpr int sub_cells_per_cell = 300;

// Appends to masses, for each of the n cells of [0, 1] in var (none when n <= 0),
// an enclosure of the mass of density on the cell: the outward-rounded sum, over
// its sub-cells s, of the enclosure of density on s times an enclosure of the
// width of s within the cell. Cells and sub-cells are the pieces a mesh cuts them
// into, walked without a box per piece.
//
// Why each sum encloses the exact mass on the cell [lo, hi]: the sub-cells
// [a_k, b_k] start at a_0 = lo, each starts where the one before
// ends, every a_k is at most hi (k*step + lo with k < 300 falls short of hi by
// about a 300th of the width in exact terms, far more than its roundings, and
// rounding to nearest cannot pass the double hi), and the
// last ends at hi (b_k <= hi throughout), so the pieces
// [a_k, min(b_k, hi)] tile [lo, hi] exactly and the mass is the sum of the
// masses on the pieces. The mass on a piece is (its width) times (a mean value
// of the density over it), the mean lies in the density's enclosure over the
// whole sub-cell, and the width lies in min(b_k, hi) - a_k subtracted outward;
// the outward product and sum then hold the exact total.
void append_cell_masses(const expression& density, const std::string& var, int n,
                        std::vector<interval>& masses) {
  const equal_pieces cells(interval(0.0, 1.0), n);
  // Compiled once: bit for bit what density.Evalue gives on every sub-cell {var: s}.
  const compiled_expression enclose(density, {var});
  masses.reserve(masses.size() + static_cast<std::size_t>(cells.count()));
  for (int i = 0; i < cells.count(); ++i) {
    const interval cell = cells[i];
    const double hi = cell.sup();
    const equal_pieces pieces(cell, sub_cells_per_cell);
    interval mass;
    for (int k = 0; k < pieces.count(); ++k) {
      const interval side = pieces[k];
      const interval width = interval(std::min(side.sup(), hi)) - interval(side.inf());
      mass = mass + enclose(std::span<const interval>(&side, 1)) * width;
    }
    masses.push_back(mass);
  }
}

}  // namespace

monge::monge(expression first_density, expression second_density, expression transport_cost)
    : mu(std::move(first_density)),
      nu(std::move(second_density)),
      cost(std::move(transport_cost)) {}

// Replaces both marginal lists by the n mass enclosures of mu on the x cells and
// of nu on the y cells of [0, 1], cells from the lower end upwards. Each entry
// contains the exact mass of the density on its cell (the cell's bounds as the
// mesh gives them) whenever the density is enclosed by its natural interval
// evaluation. n <= 0 leaves both lists empty.
void monge::construit_marginale(int n) {
  marginale_y.clear();
  marginale_x.clear();
  append_cell_masses(mu, "x", n, marginale_x);
  append_cell_masses(nu, "y", n, marginale_y);
}

// Replaces cout_xy by n rows of n enclosures: entry [i][j] encloses cost over the
// box made of the i-th x cell and the j-th y cell of [0, 1]. n <= 0 leaves it
// empty.
void monge::construit_cout(int n) {
  const equal_pieces cells(interval(0.0, 1.0), n);
  const auto count = static_cast<std::size_t>(cells.count());
  std::vector<interval> sides(count);
  for (std::size_t i = 0; i < count; ++i) sides[i] = cells[static_cast<int>(i)];
  // Every row's storage is taken before the evaluations start, and the rows of an
  // earlier call keep theirs: glibc's malloc sorts through the blocks freed so far
  // on every larger request, which costs more than filling the rows.
  cout_xy.resize(count);
  for (std::vector<interval>& row : cout_xy) {
    row.clear();
    row.reserve(count);
  }
  // The box of a pair of cells is {x: x cell, y: y cell}; the compiled cost gives
  // on it bit for bit what cost.Evalue gives on the joined box.
  const compiled_expression enclose(cost, {"x", "y"});
  for (std::size_t i = 0; i < sides.size(); ++i) {
    std::array<interval, 2> pair{sides[i], interval()};
    for (const interval& y_side : sides) {
      pair[1] = y_side;
      cout_xy[i].push_back(enclose(pair));
    }
  }
}
