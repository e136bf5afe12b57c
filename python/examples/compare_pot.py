"""otbounds against POT's ot.emd2_1d on a few costs, with a plot of convergence.

For each cost, between mu = 1 and nu = 3/2 (1 - y^2) on [0, 1]:
- otbounds at falling tolerances: a certified enclosure [L, U] of the continuous
  optimal-transport cost, and its time;
- POT's exact solver of discrete one-dimensional problems, ot.emd2_1d, on m
  points (the cell centres, weighted by the density there) for growing m: a
  single float, whose distance to the continuous cost it cannot tell.
A run at tolerance 1e-12 serves as the reference: its width is below the
distances shown, so every distance plotted for POT is proved to within it.

Run (after cmake --build build):
    PYTHONPATH=build/python python3 python/examples/compare_pot.py [output.png]
Prints a table and writes the plot (compare_pot.png by default).
"""

import sys
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import ot  # noqa: E402

import transport_toolkit as tt  # noqa: E402

MU, NU = "1", "(3/2)*(-(y^2)+1)"
# The cost as otbounds reads it, and as POT names it.
COSTS = [
    ("(x-y)^2", "(x-y)^2", dict(metric="sqeuclidean")),
    ("|x-y|", "sqrt(sqr(x-y))", dict(metric="cityblock")),
    ("|x-y|^3", "sqr(x-y)*sqrt(sqr(x-y))", dict(metric="minkowski", p=3)),
]
TOLERANCES = [1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-8, 1e-10]
REFERENCE_TOLERANCE = 1e-12
POINTS = [10, 30, 100, 300, 1000, 3000, 10000, 30000]


def density(text, t):
    """The density's value at each point, from its enclosure at the point."""
    e = tt.Expression(text)
    name = e.variables[0] if e.variables else "x"
    lo, hi = e.evaluate_many({name: t}, {name: t})
    return (lo + hi) / 2


def pot_runs(pot_metric):
    runs = []
    for m in POINTS:
        t = (np.arange(m) + 0.5) / m
        a, b = density(MU, t), density(NU, t)
        start = time.perf_counter()
        value = ot.emd2_1d(t, t, a / a.sum(), b / b.sum(), **pot_metric)
        runs.append((m, float(value), time.perf_counter() - start))
    return runs


def otbounds_runs(cost):
    runs = []
    for tol in TOLERANCES:
        r = tt.otbounds(mu=MU, nu=NU, cost=cost, tol=tol)
        runs.append((tol, r))
    return runs


def main(output):
    figure, axes = plt.subplots(1, len(COSTS), figsize=(5 * len(COSTS), 4.5))
    for ax, (name, text, pot_metric) in zip(axes, COSTS):
        certified = otbounds_runs(text)
        lower, upper = tt.otbounds(mu=MU, nu=NU, cost=text, tol=REFERENCE_TOLERANCE)
        reference = (lower + upper) / 2
        pot = pot_runs(pot_metric)
        print(f"cost {name}: the reference enclosure [{lower!r}, {upper!r}] (tol {REFERENCE_TOLERANCE:g})")
        print("  otbounds   tol        lower                 upper                 width      seconds")
        for tol, r in certified:
            print(f"  {r.method:10} {tol:<10.0e} {r.lower:<21.17g} {r.upper:<21.17g} {r.width:<10.3g} {r.seconds:.3g}")
        print("  POT        m          value                 distance to the enclosure    seconds")
        for m, value, seconds in pot:
            distance = max(lower - value, value - upper, 0.0)
            print(f"  emd2_1d    {m:<10} {value:<21.17g} {distance:<28.3g} {seconds:.3g}")
        ax.loglog([r.seconds for _, r in certified], [r.width for _, r in certified], "o-",
                  label="otbounds: certified width U - L")
        ax.loglog([s for _, _, s in pot], [max(abs(v - reference), 1e-17) for _, v, s in pot], "s-",
                  label="ot.emd2_1d: |value - reference|")
        ax.set_title(f"cost {name}")
        ax.set_xlabel("seconds")
        ax.set_ylabel("error")
        ax.grid(True, which="both", alpha=0.3)
        ax.legend(fontsize=8)
    figure.suptitle("mu = 1, nu = 3/2 (1 - y^2) on [0, 1]: otbounds against POT")
    figure.tight_layout()
    figure.savefig(output, dpi=100)
    print(f"wrote {output}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "compare_pot.png")
