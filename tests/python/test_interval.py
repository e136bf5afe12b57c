"""transport_toolkit.Interval: decimal enclosures against exact rationals, the
operators and functions against exact rationals and 200-bit mpmath at sample
points, and the conversions that must refuse."""

import math
import pickle
import random
import sys
from fractions import Fraction

import mpmath
import pytest

import transport_toolkit as tt

mpmath.mp.prec = 200


def tight_around(interval, exact):
    """interval is [the largest double <= exact, the smallest double >= exact]."""
    lo, hi = interval.lo, interval.hi
    if hi == math.inf:
        return lo == sys.float_info.max and exact > Fraction(lo)
    if lo == -math.inf:
        return hi == -sys.float_info.max and exact < Fraction(hi)
    return (
        Fraction(lo) <= exact <= Fraction(hi)
        and (Fraction(lo) == exact or Fraction(math.nextafter(lo, math.inf)) > exact)
        and (Fraction(hi) == exact or Fraction(math.nextafter(hi, -math.inf)) < exact)
    )


DECIMALS = ["0.1", "-0.1", "1e23", "0.1234567891", "2.5e-324", "1e-400", "-7.3e-310",
            "123456789012345678901234567890", "0.5", "1e22", "-3", "6.02214076e23"]


@pytest.mark.parametrize("text", DECIMALS)
def test_a_decimal_is_enclosed_by_the_doubles_around_it(text):
    assert tight_around(tt.Interval(text), Fraction(text))


def test_random_decimals_are_enclosed_tightly():
    rng = random.Random(25)
    for _ in range(2000):
        digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 25)))
        point = rng.randint(0, len(digits))
        text = f"{rng.choice(['', '-'])}{digits[:point]}.{digits[point:]}e{rng.randint(-330, 310)}"
        assert tight_around(tt.Interval(text), Fraction(text)), text


@pytest.mark.parametrize("whole", [2**53 + 1, -(2**60) - 3, 10**30 + 7, 2**1024 + 1])
def test_an_int_is_exact_or_enclosed(whole):
    i = tt.Interval(whole)
    assert whole in i
    if i.hi != math.inf and i.lo != -math.inf:
        assert tight_around(i, Fraction(whole))


def test_beyond_the_largest_double():
    assert (tt.Interval("1e400").lo, tt.Interval("1e400").hi) == (1.7976931348623157e308, math.inf)
    assert (tt.Interval("-1e400").lo, tt.Interval("-1e400").hi) == (-math.inf, -1.7976931348623157e308)


def test_a_float_is_the_double_it_is():
    i = tt.Interval(0.1)
    assert i.is_point and i.lo == 0.1
    assert Fraction(1, 10) not in i
    assert Fraction(1, 10) in tt.Interval("0.1")


@pytest.mark.parametrize(
    "bad, error",
    [(("1", "0"), ValueError), ((math.nan,), ValueError), (("0.1x",), ValueError),
     (("inf",), ValueError), ((Fraction(1, 3),), TypeError), ((None,), TypeError)],
)
def test_bad_bounds_are_refused(bad, error):
    with pytest.raises(error):
        tt.Interval(*bad)


def test_no_silent_collapse_to_a_float():
    with pytest.raises(TypeError):
        float(tt.Interval(1, 2))
    with pytest.raises(TypeError):
        math.sqrt(tt.Interval(1, 2))


def test_attributes_and_membership():
    i = tt.Interval(1, 3)
    assert (i.lo, i.hi, i.mid, i.width, i.a, i.b, i.delta) == (1, 3, 2, 2, 1, 3, 2)
    assert 1 in i and 3 in i and Fraction(5, 2) in i and 3.5 not in i and math.nan not in i
    assert tt.Interval(1.5, 2) in i and tt.Interval(0, 2) not in i
    assert "2.5" in i
    assert 1 not in tt.Interval.empty()
    assert tt.Interval.empty().is_empty and tt.Interval.entire().width == math.inf


def test_repr_round_trips_and_pickles():
    for i in [tt.Interval("0.1"), tt.Interval(-2, 5e-324), tt.Interval.entire()]:
        assert eval(repr(i), {"Interval": tt.Interval, "inf": math.inf}) == i
        assert pickle.loads(pickle.dumps(i)) == i
    assert repr(tt.Interval.empty()) == "Interval.empty()"
    assert pickle.loads(pickle.dumps(tt.Interval.empty())).is_empty
    assert str(tt.Interval(1, 2)) == "[1.0, 2.0]"
    assert len({tt.Interval(1, 2), tt.Interval(1, 2), tt.Interval(1, 3)}) == 2


def random_interval(rng):
    a, b = sorted(rng.uniform(-10, 10) for _ in range(2))
    return tt.Interval(a, b) if rng.random() < 0.8 else tt.Interval(a)


def points_of(i, rng):
    return [Fraction(i.lo), Fraction(i.hi)] + [
        Fraction(rng.uniform(i.lo, i.hi)) for _ in range(3)
    ]


ARITHMETIC = [
    ("+", lambda a, b: a + b, lambda x, y: x + y),
    ("-", lambda a, b: a - b, lambda x, y: x - y),
    ("*", lambda a, b: a * b, lambda x, y: x * y),
    ("/", lambda a, b: a / b, lambda x, y: x / y if y != 0 else None),
]


@pytest.mark.parametrize("name, op, exact", ARITHMETIC, ids=[a[0] for a in ARITHMETIC])
def test_arithmetic_contains_every_exact_result(name, op, exact):
    rng = random.Random(name)
    for _ in range(300):
        a, b = random_interval(rng), random_interval(rng)
        r = op(a, b)
        for x in points_of(a, rng):
            for y in points_of(b, rng):
                value = exact(x, y)
                if value is not None:
                    assert value in r, (a, b, x, y)


def test_numbers_mix_in_on_either_side():
    rng = random.Random(7)
    for _ in range(200):
        a = random_interval(rng)
        x = Fraction(rng.uniform(a.lo, a.hi))
        assert 3 - x in 3 - a and x * Fraction("0.1") in a * "0.1" and 2 / x in 2 / a
        assert x + Fraction(2**60 + 1) in a + (2**60 + 1)


FUNCTIONS = [
    ("sqrt", tt.sqrt, mpmath.sqrt, (0, 100)),
    ("exp", tt.exp, mpmath.exp, (-30, 30)),
    ("log", tt.log, mpmath.log, (1e-9, 1e9)),
    ("sin", tt.sin, mpmath.sin, (-50, 50)),
    ("cos", tt.cos, mpmath.cos, (-50, 50)),
    ("tan", tt.tan, mpmath.tan, (-1.5, 1.5)),
    ("atan", tt.atan, mpmath.atan, (-50, 50)),
    ("sinh", tt.sinh, mpmath.sinh, (-30, 30)),
    ("cosh", tt.cosh, mpmath.cosh, (-30, 30)),
]


@pytest.mark.parametrize("name, f, reference, domain", FUNCTIONS, ids=[f[0] for f in FUNCTIONS])
def test_functions_contain_the_200_bit_value(name, f, reference, domain):
    rng = random.Random(name)
    for _ in range(300):
        a, b = sorted(rng.uniform(*domain) for _ in range(2))
        r = f(tt.Interval(a, b))
        for x in (a, b, rng.uniform(a, b)):
            value = reference(mpmath.mpf(x))
            assert r.lo <= value <= r.hi, (name, a, b, x)


def test_integer_powers():
    rng = random.Random(3)
    for _ in range(300):
        a = random_interval(rng)
        n = rng.randint(-5, 9)
        for x in points_of(a, rng):
            if x != 0 or n >= 0:
                assert x**n in a**n and x**n in tt.power(a, n)
    with pytest.raises(TypeError):
        tt.Interval(2) ** 0.5


def test_extended_division_and_domains():
    assert (tt.Interval(1, 2) / tt.Interval(-1, 1)).width == math.inf
    assert tt.sqrt(tt.Interval(-4, -1)).is_empty
    assert tt.log(tt.Interval(-1, 2)).lo == -math.inf
    assert tt.sqrt(2).lo ** 2 < 2 < tt.sqrt(2).hi ** 2
