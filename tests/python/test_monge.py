"""transport_toolkit.Monge: the cell masses and costs against closed forms, and the
two programmes checked by their certificates (feasibility and the objective)."""

import math
from fractions import Fraction

import numpy as np
import pytest

import transport_toolkit as tt


def nu_mass(a, b):
    # The integral of 3/2 (1 - y^2) from a to b.
    return Fraction(3, 2) * ((b - a) - (b**3 - a**3) / 3)


@pytest.fixture(scope="module")
def problem():
    return tt.Monge(n=24)


def test_masses_enclose_the_exact_cell_masses(problem):
    assert problem.cells[0][0] == 0.0 and problem.cells[1][-1] == 1.0
    assert np.all(problem.cells[0][1:] == problem.cells[1][:-1])
    for i in range(problem.n):
        a, b = Fraction(problem.cells[0][i]), Fraction(problem.cells[1][i])
        assert Fraction(problem.mass_x[0][i]) <= b - a <= Fraction(problem.mass_x[1][i])
        assert Fraction(problem.mass_y[0][i]) <= nu_mass(a, b) <= Fraction(problem.mass_y[1][i])


def test_costs_enclose_the_cost_on_each_pair_of_cells(problem):
    n = problem.n
    lo, hi = problem.cost_xy
    assert lo.shape == hi.shape == (n, n)
    edges = [(Fraction(a), Fraction(b)) for a, b in zip(*problem.cells)]
    for i in range(0, n, 5):
        for j in range(0, n, 3):
            (xa, xb), (ya, yb) = edges[i], edges[j]
            for x in (xa, (xa + xb) / 2, xb):
                for y in (ya, yb):
                    assert Fraction(lo[i, j]) <= (x - y) ** 2 <= Fraction(hi[i, j])


def test_arrays_are_read_only(problem):
    with pytest.raises(ValueError):
        problem.mass_x[0][0] = 1.0
    with pytest.raises(AttributeError):
        problem.n = 3


def test_the_dual_optimum_and_its_certificate(problem):
    d = problem.dual()
    assert d.status == "optimal"
    n, (clo, chi) = problem.n, problem.cost_xy
    # Feasible potentials: phi_i + psi_j <= the upper cost bound.
    assert np.all(d.phi[:, None] + d.psi[None, :] <= chi + 1e-12)
    # Its plan (the row duals) ships the y masses and is a plan: no negative entry.
    assert np.all(d.plan >= -1e-12)
    assert np.allclose(d.plan.sum(axis=0), problem.mass_y[1], atol=1e-9)
    # The objective: the shifted upper x masses and the upper y masses.
    shift = (problem.mass_y[1].sum() - problem.mass_x[1].sum()) / n
    value = (problem.mass_x[1] + shift) @ d.phi + problem.mass_y[1] @ d.psi
    assert d.value == pytest.approx(value, rel=1e-12)
    # Weak duality with the plan it returns.
    assert d.value == pytest.approx((d.plan * chi).sum(), rel=1e-9)
    assert abs(d.value - 2 / 105) < 2e-2


def test_the_primal_optimum_and_its_certificate(problem):
    p = problem.primal()
    assert p.status == "optimal"
    (mxl, mxh), (myl, myh), (clo, _) = problem.mass_x, problem.mass_y, problem.cost_xy
    assert np.all(p.plan >= 0)
    rows, columns = p.plan.sum(axis=1), p.plan.sum(axis=0)
    assert np.all(rows >= mxl - 1e-9) and np.all(rows <= mxh + 1e-9)
    assert np.all(columns >= myl - 1e-9) and np.all(columns <= myh + 1e-9)
    assert p.value == pytest.approx((p.plan * clo).sum(), rel=1e-9)
    assert p.value <= problem.dual().value + 1e-12


def test_a_programme_without_optimum_is_nan_with_the_programs_line():
    # x masses sum to 1.2, y masses to 1: no plan keeps both margins.
    p = tt.Monge(mu="1.2", nu="1", n=2).primal()
    assert math.isnan(p.value) and p.status != "optimal"
    assert p.message.startswith("ERREUR: primal(2): GLPK found no optimum")
    assert tt.Monge(n=4).primal().message == ""


def test_bad_problems():
    with pytest.raises(ValueError, match="mu uses the variable y"):
        tt.Monge(mu="y")
    with pytest.raises(ValueError, match="not a whole number"):
        tt.Monge(n=0)
    with pytest.raises(ValueError, match="is not a formula"):
        tt.Monge(cost="x-")
    # A cost without a finite bound: the refusal line of the program transport.
    with pytest.raises(ValueError, match=r"^ERREUR: dual\(4\): the upper bound of cout_xy"):
        tt.Monge(cost="1/(x-y)", n=4).dual()
