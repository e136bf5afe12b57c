"""The discretised Monge-Kantorovich problem on [0, 1]^2 and its two programmes."""

from __future__ import annotations

from dataclasses import dataclass
from typing import TYPE_CHECKING

from . import _core

# NumPy is needed for the arrays only, which the compiled module makes: the
# package imports without it (an interpreter without NumPy can still run otbounds).
if TYPE_CHECKING:
    import numpy as np

# GLPK takes at most 10^8 rows or columns: the programmes have n^2 of them.
_MOST_CELLS = 10000


@dataclass(frozen=True, eq=False)
class ProgrammeSolution:
    """A linear programme of the discretised problem as GLPK solved it.

    Not certified: value is GLPK's floating-point optimum of a programme built
    from one bound of each enclosure (the dual from the upper bounds, the primal
    from the lower cost bounds and the mass ranges); otbounds certifies the
    continuous cost. status is GLPK's ("optimal", "feasible", "infeasible",
    "unbounded" or "undefined"): read value only when it is "optimal".
    phi and psi are the potentials on the x and y cells, plan the transport plan
    (n, n): the dual's column values and row duals, or the primal's row duals
    and column values.
    """

    value: float
    status: str
    message: str
    phi: np.ndarray
    psi: np.ndarray
    plan: np.ndarray


def _read_only(*arrays):
    for a in arrays:
        a.flags.writeable = False
    return arrays


def _formula(value, name, allowed):
    e = value if isinstance(value, _core.Expression) else _core.Expression(str(value))
    for v in e.variables:
        if v not in allowed:
            only = " and ".join(sorted(allowed))
            raise ValueError(f"Monge: {name} uses the variable {v}; only {only} may appear")
    return e


class Monge:
    """The transport problem discretised on n cells per marginal, enclosed.

    Monge(mu="1", nu="(3/2)*(-(y^2)+1)", cost="(x-y)^2", n=300): mu a density
    in x on [0, 1], nu a density in y, cost a text in x and y (strs or
    Expressions). Cell i of [0, 1] is [cells[0][i], cells[1][i]] (the same cells
    in x and y). The enclosures are certified: mass_x[0][i] <= the mass of mu
    on x cell i <= mass_x[1][i] (likewise mass_y), and cost_xy[0][i, j] <= the
    cost at every point of x cell i times y cell j <= cost_xy[1][i, j]. The
    arrays are read-only. dual() and primal() solve the relaxed linear
    programmes (not certified; see ProgrammeSolution).
    """

    __slots__ = ("mu", "nu", "cost", "n", "cells", "mass_x", "mass_y", "cost_xy", "_problem")

    def __init__(self, mu="1", nu="(3/2)*(-(y^2)+1)", cost="(x-y)^2", *, n=300):
        if isinstance(n, bool) or not isinstance(n, int) or not 1 <= n <= _MOST_CELLS:
            raise ValueError(f"Monge: n = {n!r} is not a whole number from 1 to {_MOST_CELLS}")
        mu = _formula(mu, "mu", {"x"})
        nu = _formula(nu, "nu", {"y"})
        cost = _formula(cost, "cost", {"x", "y"})
        problem = _core._Discretisation(mu, nu, cost, n)
        for name, value in (
            ("mu", mu),
            ("nu", nu),
            ("cost", cost),
            ("n", n),
            ("cells", _read_only(*problem.cells())),
            ("mass_x", _read_only(*problem.masses_x())),
            ("mass_y", _read_only(*problem.masses_y())),
            ("cost_xy", _read_only(*problem.costs())),
            ("_problem", problem),
        ):
            object.__setattr__(self, name, value)

    def __setattr__(self, name, value):
        raise AttributeError("a Monge problem is not changed once built")

    def __repr__(self):
        return f"Monge(mu={self.mu.text!r}, nu={self.nu.text!r}, cost={self.cost.text!r}, n={self.n})"

    def dual(self) -> ProgrammeSolution:
        """The relaxed dual: max sum a_i phi_i + sum b_j psi_j over phi_i + psi_j <= c_ij.

        Built from the upper bounds (as the program transport builds it) and
        solved by GLPK's dual simplex from the network simplex's basis, without
        GLPK's messages and without writing a file. Not certified. A bound that
        is not finite raises ValueError with the line transport prints.
        """
        value, status, message, columns, row_duals = self._problem.solve("dual")
        n = self.n
        return ProgrammeSolution(value, status, message, *_read_only(columns[:n], columns[n:],
                                                            row_duals.reshape(n, n)))

    def primal(self) -> ProgrammeSolution:
        """The relaxed primal: min sum c_ij z_ij over plans whose margins stay in the mass enclosures.

        Built from the lower cost bounds and solved by GLPK's simplex from the
        network simplex's basis, quietly and without a file. Not certified.
        """
        value, status, message, columns, row_duals = self._problem.solve("primal")
        n = self.n
        return ProgrammeSolution(value, status, message, *_read_only(row_duals[:n], row_duals[n:],
                                                            columns.reshape(n, n)))
