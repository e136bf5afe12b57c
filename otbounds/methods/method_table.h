// The methods of otbounds, one entry each in one table that every part of the
// program reads: the choice under --method auto, the option parser, --help, the
// note of a run and the report. A new method is one entry here and its own files.
#ifndef OTBOUNDS_METHODS_METHOD_TABLE_H
#define OTBOUNDS_METHODS_METHOD_TABLE_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "otbounds/methods/grid_method.h"
#include "otbounds/methods/progress_meter.h"
#include "otbounds/methods/transport_bounds.h"
#include "otbounds/problem/transport_problem.h"
#include "otbounds/proofs/coupling_proof.h"

namespace otbounds {

// Smallest and largest accepted number of cells per marginal: the grid keeps n^2
// cost enclosures.
constexpr int kMinCells = 1;
constexpr int kMaxCells = 4096;

// What one run of a method is given.
struct method_run {
  const transport_problem& problem;
  int n;                       // cells per marginal, for a method that takes them
  double tol;                  // target width, for a method that takes one
  const std::string& lp_file;  // where the discrete programme goes ("" for none)
  lp_outcome& lp;              // whether it was written
  progress_meter& progress;
};

// How a method counts its resolution in the report.
enum class resolution_unit { cells, pieces };

struct method_entry {
  const char* name;  // the word of --method and of the report
  // Its lines in --help, without their indent; "{records}" stands for
  // max_cost_records and "{fallback}" for the fallback's name.
  const char* help;
  // The coupling that must be proved optimal before the method may run; none for
  // a method that certifies any cost bounded on the square.
  std::optional<coupling> needs_proof;
  resolution_unit resolution;
  // The target width when --tol is not given; NaN for a method without one.
  double default_tol;
  // Limits: the longest cost taken (0: any), whether the densities may be divided
  // by their masses (--normalise), whether it writes its programme (--lp), and the
  // most records n^2 cost evaluations may take (0: no such budget).
  std::size_t max_cost_records;
  bool takes_normalised;
  bool writes_lp;
  double cell_records;
  // The method that runs instead, under auto, when a limit above is passed or
  // the run gives no finite bound (nullptr: none).
  const char* fallback;
  // Whether asking for it by name times the phase "sign proof" (its proofs; empty
  // for refine, which proves no coupling). The grid's run starts at once.
  bool timed_proof_phase;
  // auto's choice when no coupling is proved optimal.
  bool auto_otherwise;
  transport_bounds (*run)(const method_run& run);
};

// Every method, in the order --help lists them.
const std::vector<method_entry>& method_table();

// The entry of that name, or nullptr.
const method_entry* method_named(const std::string& name);

// The entry auto takes when no coupling is proved optimal.
const method_entry& auto_otherwise();

// The entry that writes its discrete programme (--lp).
const method_entry& lp_writer();

// The names joined by ", ", the last by " or " when last_or: "grid, monotone,
// antitone or refine".
std::string method_names(bool last_or);

// The largest n whose n^2 cost evaluations stay within the entry's budget for this
// cost (kMaxCells when it has none).
int largest_cell_count(const method_entry& m, const transport_problem& problem);

}  // namespace otbounds

#endif
