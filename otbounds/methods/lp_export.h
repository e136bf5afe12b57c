// The discrete transport programme of the grid method as a CPLEX LP file.
#ifndef OTBOUNDS_METHODS_LP_EXPORT_H
#define OTBOUNDS_METHODS_LP_EXPORT_H

#include <cstdint>
#include <string>
#include <vector>

// Writes: minimise sum (c[i*n+j] * unit) z_i_j subject to sum_j z_i_j = a[i] (row
// mu_i), sum_i z_i_j = b[j] (row nu_j), z_i_j >= 0, with n = a.size() = b.size()
// >= 1, names numbered from 1: the transport programme with masses counted in
// units of `unit` (a power of two, so the scaled costs are exact but for
// underflow). The masses are written as the integers they are, so when a and b
// have equal sums the file's programme is feasible in exact arithmetic too (an
// exact solver that turns decimals into nearby fractions still sees the same
// integers). Every number reads back as the double that was meant. Costs beyond
// ±1e30 (infinite ones included) are written as ±1e30 before scaling, a NaN cost
// as 1e30. True when the whole file was written and closed; otherwise false with
// the reason in error.
bool write_transport_lp(const std::string& path, const std::vector<std::int64_t>& a,
                        const std::vector<std::int64_t>& b, double unit,
                        const std::vector<double>& c, std::string& error);

#endif
