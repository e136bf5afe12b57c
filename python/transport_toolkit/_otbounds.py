"""otbounds from Python: the program's options as keyword arguments, its result
as a frozen object."""

from __future__ import annotations

from dataclasses import dataclass, field
from types import MappingProxyType
from typing import Callable, Mapping, NamedTuple, Optional

from . import _core

_TIME_LIMIT = _core._otbounds_time_limit()


class Progress(NamedTuple):
    """One report of a running otbounds: the phase, the fraction of it done and,
    at the end of a level (each grid of refine, the end of the other methods),
    the certified enclosure reached so far (lower, upper); else None."""

    phase: str
    fraction: float
    bounds: Optional[tuple]


@dataclass(frozen=True, repr=False, eq=False)
class OTBounds:
    """A certified enclosure [lower, upper] of the continuous optimal-transport cost.

    lower and upper are doubles with lower <= the true cost <= upper (certified,
    for the problem with the texts' constants taken as the nearest doubles);
    width is upper - lower rounded up. It unpacks as ``lower, upper = result``,
    answers ``value in result`` exactly (a number, or an Interval inside it), and
    float(result) raises TypeError.
    method, dim, n, cells or pieces, eps, seconds, note and phases are the fields
    of ``otbounds --json`` (seconds and phases are times, not certified; with
    dim 2, n and cells count cells per side, except for the method "separable",
    which auto takes for product densities under a cost summed over the axes and
    whose n and pieces are the larger of its two one-dimensional runs'); str()
    gives the program's report.
    """

    lower: float
    upper: float
    width: float
    method: str
    n: int
    cells: Optional[int]
    pieces: Optional[int]
    eps: float
    seconds: float
    note: str
    phases: Mapping[str, float] = field(default_factory=dict)
    report: str = ""
    dim: int = 1

    def __iter__(self):
        yield self.lower
        yield self.upper

    def __contains__(self, value) -> bool:
        # Python compares a float with an int, a Fraction or a Decimal exactly.
        if isinstance(value, _core.Interval):
            return value in self.interval
        return self.lower <= value <= self.upper

    def __float__(self):
        raise TypeError("an OTBounds is an enclosure, not a float: read .lower and .upper")

    @property
    def interval(self) -> _core.Interval:
        """The enclosure as an Interval (certified)."""
        return _core.Interval(self.lower, self.upper)

    def __repr__(self):
        return (
            f"OTBounds(lower={self.lower!r}, upper={self.upper!r}, width={self.width!r}, "
            f"method={self.method!r}, n={self.n!r}" + (f", dim={self.dim!r})" if self.dim != 1 else ")")
        )

    def __str__(self):
        return self.report.rstrip("\n")


def _number(option, value):
    return f"{option}={value if isinstance(value, str) else repr(value)}"


def _arguments(mu, nu, cost, method, tol, n, normalise, dim, time_limit, lp):
    # A text left out is the program's default for the dimension.
    args = ["otbounds", f"--dim={dim}", f"--method={method}", _number("--time-limit", time_limit)]
    for option, text in (("mu", mu), ("nu", nu), ("cost", cost)):
        if text is not None:
            args.append(f"--{option}={text}")
    if tol is not None:
        args.append(_number("--tol", tol))
    if n is not None:
        args.append(f"--cells={n}")
    if normalise:
        args.append("--normalise")
    if lp is not None:
        args.append(f"--lp={lp}")
    return args


def otbounds(
    mu=None,
    nu=None,
    cost=None,
    method: str = "auto",
    tol: Optional[float] = None,
    n: Optional[int] = None,
    normalise: bool = False,
    dim: int = 1,
    progress: Optional[Callable[[Progress], None]] = None,
    lp: Optional[str] = None,
    time_limit: float = _TIME_LIMIT,
) -> OTBounds:
    """A certified enclosure of the continuous optimal-transport cost (otbounds).

    dim=1: mu, nu are densities on [0, 1] in x and in y, cost a text in x and y;
    dim=2: densities on the unit square in x1, x2 and in y1, y2, cost a text in
    x1, x2, y1, y2. Texts are strs or Expressions; None is the program's default
    for dim (dim=1: "1", "(3/2)*(-(y^2)+1)", "(x-y)^2", exact value 2/105; dim=2:
    "1", "4*(1+y1)*(1+y2)/9", "(x1-y1)^2+(x2-y2)^2", exact value 1/135).
    method: "auto", "grid", "monotone", "antitone" or "refine" (dim=2: "auto",
    "grid" or "refine"); tol: the target width (None: the program's default for
    the method); n: cells per marginal of the one-dimensional grid (None: 300);
    normalise: divide each density by an enclosure of its mass; lp: write the
    one-dimensional grid's programme to this file (CPLEX LP format).
    time_limit: seconds after which refinement stops with the enclosure it has,
    saying so in the note (the program's --time-limit and its default).
    progress: a callable that receives a Progress for each step and each level's
    bounds (an exception it raises is raised again once the run ends).

    Returns an OTBounds, certified: lower <= the true cost <= upper. Bad input
    raises ValueError with the one-line message the program prints; an end of the
    enclosure that cannot be bounded raises RuntimeError (the program's exit
    status 3); an LP file that cannot be written raises OSError. The computation
    releases the GIL.
    """
    args = _arguments(mu, nu, cost, method, tol, n, normalise, dim, time_limit, lp)
    listener = None if progress is None else (lambda *report: progress(Progress(*report)))
    r = _core._otbounds_run(args, listener)
    resolution_key = "cells" if r["method"] in ("grid", "refine") else "pieces"
    return OTBounds(
        lower=r["lower"],
        upper=r["upper"],
        width=r["width"],
        method=r["method"],
        n=r["n"],
        cells=r["n"] if resolution_key == "cells" else None,
        pieces=r["n"] if resolution_key == "pieces" else None,
        eps=r["eps"],
        seconds=sum(seconds for _, seconds in r["phases"]),
        note=r["note"],
        phases=MappingProxyType(dict(r["phases"])),
        report=r["report"],
        dim=r["dim"],
    )
