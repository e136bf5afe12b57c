"""transport_toolkit.otbounds: enclosures that contain closed-form transport costs,
the result object, progress, the GIL, and the program's messages for bad input."""

import math
import os
import pathlib
import subprocess
import threading
from fractions import Fraction

import mpmath
import pytest

import transport_toolkit as tt
from gil_check import releases_the_gil

# Closed forms: the comonotone (or antitone) coupling is optimal, and its cost is
# the integral over t of c(F^-1(t), G^-1(t)).
EXACT = [
    # Uniform to 2y: G^-1(t) = sqrt(t), so the integral of (t - sqrt(t))^2 is 1/30.
    (dict(nu="2*y"), Fraction(1, 30)),
    (dict(), Fraction(2, 105)),
    # Antitone on uniform marginals: the integral of -(2t - 1)^2 is -1/3.
    (dict(nu="1", cost="-((x-y)^2)"), Fraction(-1, 3)),
    (dict(nu="2*y", method="grid", n=200), Fraction(1, 30)),
    (dict(nu="2*y", method="refine", tol=1e-4), Fraction(1, 30)),
]


@pytest.mark.parametrize("kwargs, exact", EXACT)
def test_the_enclosure_contains_the_exact_cost(kwargs, exact):
    r = tt.otbounds(**kwargs)
    assert exact in r
    lower, upper = r
    assert Fraction(lower) <= exact <= Fraction(upper)
    assert exact in r.interval and r.interval in r
    assert r.width >= upper - lower and r.width < 1e-2


def test_the_result_is_frozen_and_never_a_float():
    r = tt.otbounds()
    assert r.method == "monotone" and r.pieces == r.n and r.cells is None
    assert r.seconds == pytest.approx(sum(r.phases.values()))
    assert "parse and check" in r.phases and "mass quadrature" in r.note
    with pytest.raises(TypeError):
        float(r)
    with pytest.raises(AttributeError):
        r.lower = 0.0
    with pytest.raises(TypeError):
        r.phases["x"] = 1.0
    assert str(r).startswith("optimal-transport cost of mu = 1")
    assert f"lower={r.lower!r}" in repr(r) and f"upper={r.upper!r}" in repr(r)


def test_the_tolerance_narrows_the_enclosure():
    wide, narrow = tt.otbounds(tol=1e-3), tt.otbounds(tol=1e-8)
    assert narrow.width < 1e-8 < wide.width
    assert Fraction(2, 105) in wide and Fraction(2, 105) in narrow


def test_expressions_and_normalise():
    r = tt.otbounds(mu=tt.Expression("3*x^2"), nu="3", normalise=True, method="grid", n=50)
    # nu = 3 divided by its mass is uniform; mu = 3x^2: F^-1(t) = t^(1/3) against
    # G^-1(t) = t, and the integral of (t^(1/3) - t)^2 is 3/5 - 6/7 + 1/3 = 8/105.
    assert Fraction(8, 105) in r and "densities divided by their masses" in r.note


def test_progress_receives_each_level():
    reports = []
    r = tt.otbounds(nu="2*y", method="refine", tol=1e-5, progress=reports.append)
    levels = [p for p in reports if p.bounds is not None]
    assert len(levels) >= 2 and all(isinstance(p, tt.Progress) for p in reports)
    for p in levels:
        assert Fraction(p.bounds[0]) <= Fraction(1, 30) <= Fraction(p.bounds[1])
    widths = [p.bounds[1] - p.bounds[0] for p in levels]
    assert widths == sorted(widths, reverse=True)
    assert levels[-1].bounds == (r.lower, r.upper)
    assert all(0.0 <= p.fraction <= 1.0 for p in reports)


def test_an_exception_in_progress_is_raised_after_the_run():
    calls = []

    def stop(report):
        calls.append(report)
        raise KeyError("stop")

    with pytest.raises(KeyError):
        tt.otbounds(progress=stop)
    assert len(calls) == 1


def test_the_run_releases_the_gil():
    arguments = ["otbounds", "--nu=2*y", "--method=refine", "--tol=1e-6"]
    assert releases_the_gil(tt._core._otbounds_run, arguments, None)


def test_threads_share_the_toolkit_safely():
    results = {}

    def run(k):
        results[k] = tt.otbounds(nu="2*y", method="grid", n=40 + k)

    threads = [threading.Thread(target=run, args=(k,)) for k in range(3)]
    for t in threads:
        t.start()
    for k in range(50):
        assert tt.Expression(f"x^{k % 5}-x").derive("x").variables in (("x",), ())
    for t in threads:
        t.join()
    assert all(Fraction(1, 30) in results[k] for k in range(3))


def program():
    build = os.environ.get("TOOLKIT_BINARY_DIR")
    path = pathlib.Path(build) / "otbounds" / "otbounds" if build else None
    if path is None or not path.exists():
        pytest.skip("the program otbounds is not built next to the package")
    return path


BAD = [
    (dict(nu="y+"), ["--nu=y+"]),
    (dict(mu="x*y"), ["--mu=x*y"]),
    (dict(n=5000), ["-n", "5000"]),
    (dict(method="fast"), ["--method=fast"]),
    (dict(tol=0), ["--tol=0"]),
    (dict(tol=-1e-3), ["--tol=-0.001"]),
    (dict(mu="3*x"), ["--mu=3*x"]),
    (dict(method="monotone", cost="sin(3*(x-y))"), ["--method=monotone", "--cost=sin(3*(x-y))"]),
    (dict(method="grid", lp="/nonexistent/dir/p.lp", n=5), None),
    (dict(time_limit=-1), ["--time-limit=-1"]),
    (dict(time_limit="soon"), ["--time-limit=soon"]),
    (dict(dim=3), ["--dim=3"]),
    (dict(dim=2, mu="2*x"), ["--dim=2", "--mu=2*x"]),
    (dict(dim=2, nu="x1+1/2"), ["--dim=2", "--nu=x1+1/2"]),
    (dict(dim=2, cost="1/(x1-y1)"), ["--dim=2", "--cost=1/(x1-y1)"]),
    (dict(dim=2, cost="x1+sqrt(-1)"), ["--dim=2", "--cost=x1+sqrt(-1)"]),
    (dict(dim=2, method="monotone"), ["--dim=2", "--method=monotone"]),
    (dict(dim=2, n=40), ["--dim=2", "-n", "40"]),
]


@pytest.mark.parametrize("kwargs, argv", BAD)
def test_bad_input_raises_the_programs_line(kwargs, argv):
    error = OSError if "lp" in kwargs else ValueError
    with pytest.raises(error) as raised:
        tt.otbounds(**kwargs)
    message = str(raised.value)
    assert "\n" not in message and message.startswith("otbounds: ")
    if argv is not None:
        run = subprocess.run([str(program())] + argv, capture_output=True, text=True)
        assert run.returncode == 2
        # The program adds where its options are listed to an option's fault;
        # Python has no --help, so the message is the same line without it.
        line = run.stderr.splitlines()[0]
        assert line == message or line == message + " (otbounds --help lists the options)"


def axis_value(quantile, cost):
    """The one-dimensional cost from the uniform density to the one whose quantile
    function is given: the comonotone coupling (t, quantile(t)) is optimal for a
    convex function of the difference, so it is the integral over t."""
    with mpmath.workdps(40):
        return mpmath.quad(lambda t: cost(quantile(t) - t), [0, 1])


# nu = 4 (1 + y1)(1 + y2) / 9 is the product of 2 (1 + y) / 3 on each axis, whose
# distribution function (2y + y^2) / 3 has the quantile sqrt(1 + 3t) - 1.
QUANTILE = lambda t: mpmath.sqrt(1 + 3 * t) - 1


def test_the_one_dimensional_references():
    # W2^2 = 1/270 and W1 = 1/18 on each axis (the quantile lies above t).
    with mpmath.workdps(40):
        assert abs(axis_value(QUANTILE, lambda d: d * d) - mpmath.mpf(1) / 270) < 1e-35
        assert abs(axis_value(QUANTILE, abs) - mpmath.mpf(1) / 18) < 1e-35


# Product densities and a cost summed over the axes: every coupling projects to
# couplings of the axes and the product of optimal ones is optimal, so the cost is
# the sum of the two axes' costs (the references above).
PLANE = [
    # The program's default problem: twice 1/270. auto sees the product densities
    # and the sum over the axes and adds the axes' one-dimensional enclosures.
    (dict(dim=2, tol=1e-6), "separable", 1e-6, Fraction(1, 135)),
    (dict(dim=2, tol=0.01, method="refine"), "refine", 0.01, Fraction(1, 135)),
    (dict(dim=2, tol=0.05, method="grid"), "grid", 0.05, Fraction(1, 135)),
    # Uniform to uniform: the identity coupling costs 0.
    (dict(dim=2, nu="1", tol=1e-3, method="refine"), "refine", 1e-3, Fraction(0)),
    # The separable L1 cost: twice 1/18; its kinks leave the grid first order.
    (dict(dim=2, tol=0.3, cost="sqrt(sqr(x1-y1))+sqrt(sqr(x2-y2))", method="grid"), "grid", 0.3,
     Fraction(1, 9)),
    (dict(dim=2, tol=1e-6, cost="sqrt(sqr(x1-y1))+sqrt(sqr(x2-y2))"), "separable", 1e-6,
     Fraction(1, 9)),
]


@pytest.mark.parametrize("kwargs, method, width, exact", PLANE)
def test_dim_2_encloses_the_exact_cost(kwargs, method, width, exact):
    r = tt.otbounds(**kwargs)
    assert r.dim == 2 and r.method == method
    if method == "separable":
        assert r.pieces == r.n and r.cells is None
    else:
        assert r.cells == r.n and r.pieces is None and "cells per side" in r.note
    assert exact in r and Fraction(r.lower) <= exact <= Fraction(r.upper)
    assert r.width <= width
    assert "parse and check" in r.phases
    assert r.seconds == pytest.approx(sum(r.phases.values()))
    assert "dim=2" in repr(r)
    with pytest.raises(AttributeError):
        r.dim = 1


def test_texts_left_out_are_the_programs_for_each_dim():
    for dim, kwargs in ((1, dict(method="grid", n=20)), (2, dict(tol=0.05))):
        mu, nu, cost = tt._core._otbounds_defaults(dim)
        r = tt.otbounds(dim=dim, **kwargs)
        assert r.dim == dim
        assert str(r).startswith(f"optimal-transport cost of mu = {mu}, nu = {nu}, cost = {cost}\n")
    assert tt._core._otbounds_defaults(2)[2] == "(x1-y1)^2+(x2-y2)^2"


def test_dim_2_reports_progress_and_releases_the_gil():
    reports = []
    r = tt.otbounds(dim=2, tol=0.01, method="refine", progress=reports.append)
    assert reports and all(0.0 <= p.fraction <= 1.0 for p in reports)
    assert any(p.phase.startswith(f"{r.method} 8x8") for p in reports)
    # Each grid ends with the enclosure so far: they narrow, each holds the exact
    # value 1/135, and the last is the result.
    levels = [p for p in reports if p.bounds is not None]
    assert len(levels) >= 2
    assert all(lo <= 1 / 135 <= hi for lo, hi in (p.bounds for p in levels))
    widths = [p.bounds[1] - p.bounds[0] for p in levels]
    assert all(b <= a for a, b in zip(widths, widths[1:]))
    assert levels[-1].bounds == (r.lower, r.upper)
    arguments = ["otbounds", "--dim=2", "--tol=0.01", "--method=refine"]
    assert releases_the_gil(tt._core._otbounds_run, arguments, None)


def test_an_end_that_cannot_be_bounded_raises_runtime_error():
    # tan(1.4 + x1 - x1 + x2 - x2) is proved bounded on the small pieces of the
    # check but has no bounded enclosure over quarters of the 4-cube, which the
    # price of exact margins needs (nu's 0.1 is not a double): the program exits
    # with status 3 and this line.
    with pytest.raises(RuntimeError) as raised:
        tt.otbounds(dim=2, method="grid", nu="0.1*10", cost="tan(1.4+x1-x1+x2-x2)")
    message = str(raised.value)
    assert "\n" not in message
    assert message.startswith("otbounds: --method grid: the upper end of the enclosure could not "
                              "be bounded: ")
    lower = float(message.split("; the lower end is ")[1])
    assert lower <= mpmath.tan(mpmath.mpf(14) / 10)


# A limit of 0 stops refinement at its first look at the clock, so these runs do
# not depend on the machine's speed; the enclosure is still certified.
TIME_LIMITED = [
    (dict(method="refine"), "stopped at the time limit before a grid of", Fraction(2, 105)),
    (dict(method="monotone", tol=1e-13), "stopped at the time limit", Fraction(2, 105)),
    (dict(method="antitone", cost="-((x-y)^2)", tol=1e-13), "stopped at the time limit",
     Fraction(-25, 84)),
]


@pytest.mark.parametrize("kwargs, note, exact", TIME_LIMITED)
def test_a_time_limit_stops_with_a_certified_enclosure(kwargs, note, exact):
    r = tt.otbounds(time_limit=0, **kwargs)
    assert note in r.note and "the tolerance was not reached" in r.note
    assert exact in r
    assert r.width > 1e-13
    # Without the limit the same run goes on to its tolerance.
    if kwargs["method"] == "refine":
        assert "time limit" not in tt.otbounds(**kwargs).note


def test_the_package_docstring_example_holds():
    import doctest

    failures, tried = doctest.testmod(tt, verbose=False)
    assert tried >= 3 and failures == 0


def _excess_reference(f, g, a, h):
    """The cost when min(f, g) stays in place and the excesses, f - g > 0 on [a, 1]
    and g - f > 0 on [0, a], are coupled antitonically, by mpmath quadrature: x in
    [a, 1] goes to the y in [0, a] with as much excess of g in [y, a] as of f in
    [a, x]."""
    mpmath.mp.dps = 20

    def y_of(x):
        left = mpmath.quad(lambda s: f(s) - g(s), [a, x])
        return mpmath.findroot(lambda y: mpmath.quad(lambda s: g(s) - f(s), [y, a]) - left,
                               (mpmath.mpf(0), a), solver="anderson", verify=False)

    return mpmath.quad(lambda x: h(x - y_of(x)) * (f(x) - g(x)), [a, 1])


# |x-y|^(1/2) is a concave function of the distance and mu - nu changes sign once,
# so the excess method encloses the cost; 2x against 2-2y has the closed form 2/5.
@pytest.mark.parametrize("mu, nu, f, g, a", [
    ("1", "(3/2)*(-(y^2)+1)", lambda s: 1, lambda s: mpmath.mpf(3) / 2 * (1 - s * s),
     1 / mpmath.sqrt(3)),
    ("2*x", "2-2*y", lambda s: 2 * s, lambda s: 2 - 2 * s, mpmath.mpf(1) / 2),
])
def test_the_excess_method_encloses_an_independent_quadrature(mu, nu, f, g, a):
    reference = _excess_reference(f, g, a, mpmath.sqrt)
    r = tt.otbounds(mu=mu, nu=nu, cost="sqrt(sqrt(sqr(x-y)))", tol=1e-9)
    assert r.method == "excess"
    lower, upper = r
    assert lower <= reference <= upper and upper - lower < 1e-9
    if nu == "2-2*y":
        assert abs(reference - mpmath.mpf(2) / 5) < mpmath.mpf(10) ** -14
