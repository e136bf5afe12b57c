// The discrete transport programme of the grid method as a CPLEX LP file.
#ifndef OTBOUNDS_LP_EXPORT_H
#define OTBOUNDS_LP_EXPORT_H

#include <string>
#include <vector>

// Writes: minimise sum c[i*n+j] z_i_j subject to sum_j z_i_j = a[i] (row mu_i),
// sum_i z_i_j = b[j] (row nu_j), z_i_j >= 0, with n = a.size() = b.size(), names
// numbered from 1. True when GLPK reports the file written.
bool write_transport_lp(const std::string& path, const std::vector<double>& a,
                        const std::vector<double>& b, const std::vector<double>& c);

#endif
