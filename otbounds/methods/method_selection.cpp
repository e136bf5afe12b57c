#include "otbounds/methods/method_selection.h"

#include <vector>

#include "otbounds/proofs/coupling_proof.h"

namespace {

struct attempt {
  chosen_method method;
  coupling kind;
  bool by_difference;
};

// From the cheapest proof to the dearest; the methods they unlock run equally
// fast, so the first success is also the fastest method.
const attempt kMonotone[] = {{chosen_method::monotone, coupling::comonotone, false},
                             {chosen_method::monotone, coupling::comonotone, true}};
const attempt kAntitone[] = {{chosen_method::antitone, coupling::antitone, false},
                             {chosen_method::antitone, coupling::antitone, true}};
const attempt kAuto[] = {{chosen_method::monotone, coupling::comonotone, false},
                         {chosen_method::antitone, coupling::antitone, false},
                         {chosen_method::monotone, coupling::comonotone, true},
                         {chosen_method::antitone, coupling::antitone, true}};

std::vector<attempt> attempts_for(method_choice choice) {
  switch (choice) {
    case method_choice::automatic:
      return {std::begin(kAuto), std::end(kAuto)};
    case method_choice::monotone:
      return {std::begin(kMonotone), std::end(kMonotone)};
    case method_choice::antitone:
      return {std::begin(kAntitone), std::end(kAntitone)};
    case method_choice::grid:
    case method_choice::refine:
      return {};
  }
  return {};
}

}  // namespace

const char* method_name(chosen_method m) {
  switch (m) {
    case chosen_method::grid:
      return "grid";
    case chosen_method::monotone:
      return "monotone";
    case chosen_method::antitone:
      return "antitone";
    case chosen_method::refine:
      return "refine";
  }
  return "";
}

method_plan plan_method(const transport_problem& problem, method_choice choice,
                        progress_meter& progress) {
  if (choice == method_choice::grid) return {chosen_method::grid, true, "grid method requested"};
  if (choice == method_choice::refine)
    return {chosen_method::refine, true, "refine method requested"};
  const std::vector<attempt> attempts = attempts_for(choice);
  std::string reason;
  for (std::size_t i = 0; i < attempts.size(); ++i) {
    const attempt& a = attempts[i];
    progress.show(a.by_difference ? "convexity proof" : "sign proof",
                  static_cast<double>(i) / static_cast<double>(attempts.size()));
    const coupling_proof p = a.by_difference ? prove_by_difference(problem.cost, a.kind)
                                             : prove_by_mixed_derivative(problem.cost, a.kind);
    reason += (reason.empty() ? "" : "; ") + p.text;
    if (p.proved) return {a.method, true, reason};
  }
  if (choice != method_choice::automatic) return {attempts.front().method, false, reason};
  // The refinement needs no proof of the coupling: it certifies any cost that is
  // bounded on the square, which the input checks have already proved.
  return {chosen_method::refine, true,
          reason + "; no monotone or antitone coupling proved optimal: refine"};
}
