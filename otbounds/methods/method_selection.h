// Which method encloses a problem: the requested one when its proof succeeds, or,
// for auto, the fastest whose proof succeeds, tried in order of speed.
#ifndef OTBOUNDS_METHODS_METHOD_SELECTION_H
#define OTBOUNDS_METHODS_METHOD_SELECTION_H

#include <string>

#include "otbounds/methods/progress_meter.h"
#include "otbounds/problem/transport_problem.h"

// What the command line asks for.
enum class method_choice { automatic, grid, monotone, antitone, refine };

// What runs.
enum class chosen_method { grid, monotone, antitone, refine };

struct method_plan {
  chosen_method method;
  bool proved;         // false only when the requested method's coupling is not proved optimal
  std::string reason;  // every proof tried, in order, and what it gave, for the note
};

// Runs the proofs that the choice needs: monotone tries the mixed-derivative proof
// and then the difference proof of the comonotone coupling, antitone the same two
// for the antitone coupling, grid none; auto goes through monotone (mixed
// derivative), antitone (mixed derivative), monotone (difference), antitone
// (difference) and takes the first proved, else refine, which needs no proof.
// problem is not changed.
method_plan plan_method(const transport_problem& problem, method_choice choice,
                        progress_meter& progress);

// "grid", "monotone", "antitone" or "refine".
const char* method_name(chosen_method m);

#endif
