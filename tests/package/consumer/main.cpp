// Calls what expression/expression.h declares, the evaluations defined with the
// boxes included, and checks the answers against closed forms. Prints one line
// per check and exits with 0 only when all hold.
#include <cstdio>
#include <vector>

#include "domain/domain.h"
#include "expression/expression.h"

int main() {
  int failures = 0;
  const auto check = [&](const char* what, bool holds) {
    std::printf("%s: %s\n", what, holds ? "ok" : "FAILED");
    if (!holds) ++failures;
  };
  expression f("x^2-x");
  f.ArbreToChaine();
  check("printed", f.text == "((x)^(2))-(x)");
  check("derived", f.derive("x").text == "((2)*(x))-(1)");
  domain box;
  box.intervals["x"] = interval(0.5, 0.75);
  // Over [1/2, 3/4] the natural extension gives [1/4, 9/16] - [1/2, 3/4]
  // = [-1/2, 1/16], all endpoints exact in binary.
  const interval value = f.Evalue(box);
  check("natural enclosure", value.inf() <= -0.5 && value.sup() >= 0.0625 && value.inf() > -0.51 &&
                                 value.sup() < 0.07);
  // x^2 - x at x = 1/2 + t: -1/4 + 0 t + t^2.
  const std::vector<double> series = f.taylor_f(box, 2);
  check("Taylor coefficients",
        series.size() == 3 && series[0] == -0.25 && series[1] == 0.0 && series[2] == 1.0);
  return failures == 0 ? 0 : 1;
}
