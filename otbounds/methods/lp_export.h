// The discrete transport programme of the grid method as a CPLEX LP file.
#ifndef OTBOUNDS_METHODS_LP_EXPORT_H
#define OTBOUNDS_METHODS_LP_EXPORT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace otbounds {

// Whether the file asked for was written, and if not, why: action ("cannot
// write") and reason (the system's words, or why the programme has no exact
// file).
struct lp_outcome {
  bool written = false;
  std::string action, reason;
};

// Writes: minimise sum (c(i, j) * unit * 2^-k) z_i_j subject to sum_j z_i_j = a[i]
// (row mu_i), sum_i z_i_j = b[j] (row nu_j), z_i_j >= 0, with n = a.size() =
// b.size() >= 1, names numbered from 1: the transport programme with masses
// counted in units of `unit` (a power of two), its objective divided by 2^k, the
// smallest k >= 0 that keeps every coefficient within 1e30 (beyond which LP
// solvers read infinity); the header comment states both units, the objective's
// as the transport cost times 2^-(k + cost_exponent), for costs c that are the
// transport cost times 2^-cost_exponent. Every
// coefficient written is exactly c(i, j) * unit * 2^-k, so the file's optimum
// times 2^k is the programme's. The masses are written as the integers they
// are, so when a and b have equal sums the file's programme is feasible in
// exact arithmetic too. A programme that cannot be written so (a cost that is
// not finite, or costs whose scaled values would lose bits) is not written at
// all, and the outcome says why. The file is whole or absent
// (lp/whole_file.h).
lp_outcome write_transport_lp(const std::string& path, const std::vector<std::int64_t>& a,
                              const std::vector<std::int64_t>& b, double unit, int cost_exponent,
                              const std::function<double(std::size_t, std::size_t)>& c);

}  // namespace otbounds

#endif
