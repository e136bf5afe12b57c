// Which method runs on a problem, decided once from the method table
// (method_table.h): the requested method when its proof succeeds and its limits
// hold, or, for auto, the fastest whose proof succeeds, tried in order of speed;
// a method past one of its limits gives way to its fallback. The run then does
// only what was decided.
#ifndef OTBOUNDS_METHODS_METHOD_SELECTION_H
#define OTBOUNDS_METHODS_METHOD_SELECTION_H

#include <optional>
#include <string>

#include "otbounds/methods/method_table.h"
#include "otbounds/methods/phase_clock.h"
#include "otbounds/methods/progress_meter.h"
#include "otbounds/problem/transport_problem.h"

namespace otbounds {

// What the command line asks for.
struct method_request {
  const method_entry* method = nullptr;  // nullptr: auto
  int n = 300;                           // cells per marginal
  std::optional<double> tol;             // none: each method's own default
  bool lp = false;                       // the discrete programme is to be written
};

struct method_decision {
  const method_entry* method = nullptr;  // nullptr when refused
  int n = 0;                             // cells per marginal, within the method's budget
  double tol = 0.0;
  // Under auto: when the method gives no finite bound, its fallback runs instead.
  bool fallback_if_unbounded = false;
  std::string reason;   // every proof tried and every choice made, for the note
  std::string refusal;  // when refused, why, naming the option
};

// Decides the method: runs the coupling proofs the choice needs (timed on clock as
// the phase "sign proof", for every choice but a method that needs no proof by
// design) and applies the limits of the table. auto goes through the methods that
// need a proof, the mixed-derivative proofs first and then the difference proofs,
// and takes the first proved, else the table's auto_otherwise; with --lp it takes
// the method that writes the programme and proves nothing. problem is not changed.
method_decision decide_method(const transport_problem& problem, const method_request& request,
                              phase_clock& clock, progress_meter& progress);

// Runs the decided method (and, where the decision allows, its fallback when it
// gives no finite bound). The note starts with the decision's reason.
transport_bounds run_decided(const method_decision& decision, const transport_problem& problem,
                             const std::string& lp_file, lp_outcome& lp, progress_meter& progress);

}  // namespace otbounds

#endif
