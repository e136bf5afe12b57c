#include "otbounds/methods/method_selection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "otbounds/proofs/bounded.h"
#include "otbounds/proofs/excess_proof.h"

namespace otbounds {

namespace {

struct attempt {
  const method_entry* method;
  bool by_difference;
};

// From the cheapest proof to the dearest; the methods they unlock run equally
// fast, so the first success is also the fastest method. requested: nullptr for
// auto, which tries every method that needs a proof.
std::vector<attempt> attempts_for(const method_entry* requested) {
  std::vector<attempt> attempts;
  for (const bool by_difference : {false, true}) {
    for (const method_entry& m : method_table()) {
      // The excess proof reads the trees only, so it is tried once, last.
      const bool once = m.needs_proof == coupling::antitone_of_excess;
      if (m.needs_proof && (requested == nullptr || requested == &m) && (by_difference || !once))
        attempts.push_back({&m, by_difference});
    }
  }
  return attempts;
}

// The methods that need a proof, joined by " or ".
std::string proved_method_names() {
  std::string names;
  for (const method_entry& m : method_table()) {
    if (m.needs_proof) names += (names.empty() ? "" : " or ") + std::string(m.name);
  }
  return names;
}

// The methods that need no proof, auto's own first, joined by " or ".
std::string proof_free_names() {
  std::string names = auto_otherwise().name;
  for (const method_entry& m : method_table()) {
    if (!m.needs_proof && !m.auto_otherwise) names += " or " + std::string(m.name);
  }
  return names;
}

const char* coupling_name(coupling kind) {
  switch (kind) {
    case coupling::comonotone:
      return "comonotone";
    case coupling::antitone:
      return "antitone";
    case coupling::antitone_of_excess:
      return "excesses' antitone";
  }
  return "";
}

// The proofs: the requested method, or auto's choice. Sets out.method, out.reason,
// and out.refusal when the requested method's coupling is not proved optimal.
void prove(const transport_problem& problem, const method_entry* requested,
           progress_meter& progress, method_decision& out) {
  if (requested != nullptr && !requested->needs_proof) {
    out.method = requested;
    out.reason = std::string(requested->name) + " method requested";
    return;
  }
  const std::vector<attempt> attempts = attempts_for(requested);
  std::string reason;
  for (std::size_t i = 0; i < attempts.size(); ++i) {
    const attempt& a = attempts[i];
    progress.show(a.by_difference ? "convexity proof" : "sign proof",
                  static_cast<double>(i) / static_cast<double>(attempts.size()));
    const coupling kind = *a.method->needs_proof;
    const coupling_proof p = kind == coupling::antitone_of_excess
                                 ? prove_excess_coupling(problem.cost, problem.mu, problem.nu)
                             : a.by_difference ? prove_by_difference(problem.cost, kind)
                                               : prove_by_mixed_derivative(problem.cost, kind);
    reason += (reason.empty() ? "" : "; ") + p.text;
    if (p.proved) {
      out.method = a.method;
      out.reason = reason;
      return;
    }
  }
  if (requested != nullptr) {
    out.refusal = "--method " + std::string(requested->name) + ": " + reason + ", so the " +
                  coupling_name(*requested->needs_proof) +
                  " coupling is not known to be optimal; use --method " + proof_free_names();
    return;
  }
  // The methods that need no proof certify any cost that is bounded on the square,
  // which the input checks have already proved.
  out.method = &auto_otherwise();
  out.reason = reason + "; no " + proved_method_names() +
               " coupling proved optimal: " + auto_otherwise().name;
}

// Why the method cannot take this problem, or "".
std::string passed_limit(const method_entry& m, const transport_problem& problem) {
  const std::size_t records = problem.cost.tree.size();
  if (m.max_cost_records > 0 && records > m.max_cost_records) {
    return "the cost has " + std::to_string(records) + " records, more than the " +
           std::to_string(m.max_cost_records) + " " + m.name + " takes";
  }
  if (problem.normalised && !m.takes_normalised) {
    return std::string(m.name) + " does not divide the densities by their masses (--normalise)";
  }
  return std::string();
}

}  // namespace

method_decision decide_method(const transport_problem& problem, const method_request& request,
                              phase_clock& clock, progress_meter& progress) {
  method_decision out;
  if (request.method == nullptr && request.lp) {
    out.method = &lp_writer();
    out.reason = std::string(out.method->name) + " method chosen for --lp";
  } else {
    if (request.method == nullptr || request.method->timed_proof_phase) clock.start("sign proof");
    prove(problem, request.method, progress, out);
    clock.stop();
    if (!out.refusal.empty()) return out;
  }

  const std::string limit = passed_limit(*out.method, problem);
  if (!limit.empty()) {
    const method_entry* fallback =
        out.method->fallback ? method_named(out.method->fallback) : nullptr;
    if (request.method != nullptr || fallback == nullptr) {
      out.refusal = "--method " + std::string(out.method->name) + ": " + limit +
                    (fallback ? "; use --method " + std::string(fallback->name) : std::string());
      out.method = nullptr;
      return out;
    }
    out.reason += "; " + limit + ": " + fallback->name;
    out.method = fallback;
  }

  // A method's work grows with n^2 times the cost's records. Asked for by name, a
  // grid too large is refused with the n that fits; chosen by auto, it takes that n.
  out.n = request.n;
  const int largest = largest_cell_count(*out.method, problem);
  if (out.n > largest) {
    if (request.method == out.method) {
      out.refusal = "-n: a grid of " + std::to_string(request.n) +
                    " cells per marginal on a cost of " + std::to_string(problem.cost.tree.size()) +
                    " records needs too many evaluations; use -n " + std::to_string(largest) +
                    " or less";
      out.method = nullptr;
      return out;
    }
    out.n = largest;
    out.reason += "; n = " + std::to_string(largest) + " cells, the most that this cost allows";
  }
  // The methods see the cost divided by 2^cost_exponent, so the target width is
  // divided alike.
  out.tol =
      std::ldexp(request.tol ? *request.tol : out.method->default_tol, -problem.cost_exponent);
  out.fallback_if_unbounded = request.method == nullptr && out.method->fallback != nullptr;
  return out;
}

transport_bounds run_decided(const method_decision& decision, const transport_problem& problem,
                             const std::string& lp_file, lp_outcome& lp, progress_meter& progress) {
  const method_entry& m = *decision.method;
  std::string reason = decision.reason;
  transport_bounds bounds = m.run({problem, decision.n, decision.tol, lp_file, lp, progress});
  // A side the method could not bound (a derivative it needs has no finite
  // enclosure somewhere) leaves auto to the fallback, which needs none.
  if (decision.fallback_if_unbounded && !bounded(bounds.value)) {
    const method_entry& fallback = *method_named(m.fallback);
    reason += "; " + std::string(m.name) + " gave no finite bound: " + fallback.name;
    const int n = std::min(decision.n, largest_cell_count(fallback, problem));
    bounds = fallback.run({problem, n, std::ldexp(fallback.default_tol, -problem.cost_exponent),
                           lp_file, lp, progress});
  }
  if (problem.cost_exponent > 0) {
    // Powers of two scale exactly; an end beyond the largest double becomes
    // infinite, and is then reported as not bounded.
    const interval factor(std::ldexp(1.0, problem.cost_exponent));
    bounds.value = bounds.value * factor;
    bounds.eps = (interval(bounds.eps) * factor).sup();
    bounds.note += "; cost divided by 2^" + std::to_string(problem.cost_exponent) +
                   " for the computation and the bounds multiplied back";
  }
  bounds.note = reason + "; " + bounds.note;
  return bounds;
}

}  // namespace otbounds
