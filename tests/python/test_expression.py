"""transport_toolkit.Expression: the texts the toolkit prints, enclosures that
contain the values computed exactly at sample points, evaluate_many against
evaluate box by box, and the errors."""

import math
import random
from fractions import Fraction

import mpmath
import numpy as np
import pytest

import transport_toolkit as tt
from gil_check import releases_the_gil

mpmath.mp.prec = 200


def test_text_variables_and_printing():
    e = tt.Expression("x^2-x")
    assert e.text == str(e) == "x^2-x"
    assert e.variables == ("x",)
    assert tt.Expression("y*sin(a)+x").variables == ("a", "x", "y")
    assert e.printed() == "((x)^(2))-(x)"
    assert repr(e) == "Expression('x^2-x')"


@pytest.mark.parametrize(
    "text, name, derivative",
    [("x^2-x", "x", "((2)*(x))-(1)"), ("2^x", "x", "(ln(2))*((2)^(x))"), ("x*y", "y", "x")],
)
def test_derivative_as_printed(text, name, derivative):
    d = tt.Expression(text).derive(name)
    assert d.text == derivative
    assert set(d.variables) <= set(tt.Expression(text).variables)


def test_derivative_against_finite_differences():
    e = tt.Expression("sin(x)*exp(x)-x^3")
    d = e.derive("x")
    for x in (0.1, 0.7, 1.3):
        h = 1e-6
        numeric = (math.sin(x + h) * math.exp(x + h) - (x + h) ** 3
                   - math.sin(x - h) * math.exp(x - h) + (x - h) ** 3) / (2 * h)
        assert abs(d.evaluate({"x": x}).mid - numeric) < 1e-6


def test_algebra_keeps_the_values():
    f, g = tt.Expression("x^2-x"), tt.Expression("y+1")
    rng = random.Random(1)
    for _ in range(50):
        x, y = Fraction(rng.uniform(-3, 3)), Fraction(rng.uniform(-3, 3))
        fx, gy = x * x - x, y + 1
        box = {"x": float(x), "y": float(y)}
        for combined, exact in [(f + g, fx + gy), (f - g, fx - gy), (f * g, fx * gy),
                                (f**3, fx**3), (2 - f, 2 - fx), (f * 3, 3 * fx)]:
            assert exact in combined.evaluate(box)
    assert (f + g).variables == ("x", "y")
    with pytest.raises(TypeError):
        f ** 0.5
    with pytest.raises(ValueError):
        f + math.inf


def test_simplify_and_substitute():
    assert tt.Expression("x*1+0").simplify().text == "x"
    s = tt.Expression("x^2+y").substitute("y", 3)
    assert s.variables == ("x",) and 7 in s.evaluate({"x": 2})
    assert tt.Expression("x+1").substitute("x", "t").variables == ("t",)


@pytest.mark.parametrize("text", ["x+", "", "sin(", "x $ y", "2**x"])
def test_a_text_that_does_not_parse(text):
    with pytest.raises(ValueError, match="is not a formula of the expression language"):
        tt.Expression(text)


def sample(text):
    return lambda x, y: mpmath.mpmathify(eval(text, {"x": x, "y": y, "sin": mpmath.sin,
                                                     "exp": mpmath.exp, "sqrt": mpmath.sqrt}))


ENCLOSED = [
    ("(x-y)^2*exp(x)+sin(y)", "(x-y)**2*exp(x)+sin(y)"),
    ("x*y-x/(y+3)", "x*y-x/(y+3)"),
    ("sqrt(x^2+1)-y^3", "sqrt(x**2+1)-y**3"),
]


@pytest.mark.parametrize("text, python", ENCLOSED)
def test_natural_and_centred_enclosures_contain_the_values(text, python):
    e, f = tt.Expression(text), sample(python)
    rng = random.Random(text)
    for _ in range(100):
        x0, y0 = rng.uniform(-2, 2), rng.uniform(-2, 2)
        w = rng.choice([1e-3, 0.1, 1])
        box = {"x": (x0, x0 + w), "y": tt.Interval(y0, y0 + w)}
        natural, centred = e.evaluate(box), e.centred(box)
        for _ in range(4):
            x, y = rng.uniform(x0, x0 + w), rng.uniform(y0, y0 + w)
            value = f(mpmath.mpf(x), mpmath.mpf(y))
            assert natural.lo <= value <= natural.hi
            assert centred.lo <= value <= centred.hi


def test_a_missing_variable_is_an_error():
    with pytest.raises(ValueError, match="no value for the variable y"):
        tt.Expression("x+y").evaluate({"x": 1})
    with pytest.raises(ValueError, match="lo > hi"):
        tt.Expression("x").evaluate({"x": (2, 1)})


def test_taylor_series():
    # x^2 - x from x = 1 along t: 0 + t + t^2.
    assert tt.Expression("x^2-x").taylor({"x": (1, 2)}, 3) == [0.0, 1.0, 1.0, 0.0]
    coefficients = tt.Expression("exp(x)").taylor_series({"x": [0, 1, 0, 0, 0]}, 4)
    for k, c in enumerate(coefficients):
        assert Fraction(1, math.factorial(k)) in c


def test_exports():
    e = tt.Expression("x^2-x")
    assert e.dot().startswith("graph G {") and e.dot().rstrip().endswith("}")
    assert e.dot().count("--") == 4
    latex = e.latex()
    assert "\\documentclass" in latex and "\\pstree" in latex and "x^2-x" in latex


def test_evaluate_many_is_evaluate_box_by_box():
    e = tt.Expression("(x-y)^2*exp(x)+sin(y)/(x+3)")
    rng = np.random.default_rng(5)
    x = rng.uniform(-1, 1, 500)
    y = rng.uniform(-1, 1, 500)
    w = rng.choice([0.0, 1e-3, 0.5], 500)
    lo, hi = e.evaluate_many({"x": x, "y": y}, {"x": x + w, "y": y + w})
    assert lo.shape == hi.shape == (500,) and lo.dtype == np.float64
    for i in range(500):
        r = e.evaluate({"x": (x[i], x[i] + w[i]), "y": (y[i], y[i] + w[i])})
        assert (lo[i], hi[i]) == (r.lo, r.hi)


def test_evaluate_many_broadcasts_and_marks_empty_boxes():
    e = tt.Expression("x*y")
    lo, hi = e.evaluate_many({"x": np.zeros((2, 3)), "y": 1.0}, {"x": np.ones((2, 3)), "y": [2, 3, 4]})
    assert lo.shape == (2, 3) and list(hi[0]) == [2.0, 3.0, 4.0]
    lo, hi = e.evaluate_many({"x": [2.0, 0.0], "y": 0}, {"x": [1.0, 1.0], "y": 1})
    assert math.isnan(lo[0]) and math.isnan(hi[0]) and (lo[1], hi[1]) == (0.0, 1.0)
    with pytest.raises(ValueError, match="no array for the variable y"):
        e.evaluate_many({"x": [0.0]}, {"x": [1.0], "y": [1.0]})


def test_evaluate_many_releases_the_gil():
    e = tt.Expression("(x-y)^2*exp(x)+sin(y)")
    x = np.linspace(0, 1, 2_000_000)
    # The function itself: a method bound by pybind11 makes no c_call event.
    function = tt.Expression.evaluate_many.__func__
    assert releases_the_gil(function, e, {"x": x, "y": x}, {"x": x, "y": x + 1})

