"""Validated numerics and certified optimal-transport bounds, from Python.

The toolkit's intervals (outward-rounded, certified), its expressions
(parsed, printed, simplified, differentiated, enclosed over boxes), the
discretised transport problem (Monge) and otbounds, which encloses the
continuous optimal-transport cost between two densities on [0, 1] in an
interval that provably contains it.

    >>> import transport_toolkit as tt
    >>> r = tt.otbounds(nu="2*y", cost="(x-y)^2")
    >>> lower, upper = r
    >>> 1/30 in r
    True
"""

from ._core import (
    Expression,
    Interval,
    atan,
    cos,
    cosh,
    exp,
    log,
    power,
    sin,
    sinh,
    sqrt,
    tan,
)
from ._monge import Monge, ProgrammeSolution
from ._otbounds import OTBounds, Progress, otbounds

Interval.__module__ = __name__
Expression.__module__ = __name__

__all__ = [
    "Expression",
    "Interval",
    "Monge",
    "OTBounds",
    "Progress",
    "ProgrammeSolution",
    "atan",
    "cos",
    "cosh",
    "exp",
    "log",
    "otbounds",
    "power",
    "sin",
    "sinh",
    "sqrt",
    "tan",
]
