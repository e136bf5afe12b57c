"""The type stub names what the package offers: every public name, and every
public method and attribute of the compiled classes."""

import ast
import inspect
import pathlib

import transport_toolkit as tt

STUB = ast.parse((pathlib.Path(tt.__file__).parent / "__init__.pyi").read_text())


def stub_class(name):
    return next(n for n in STUB.body if isinstance(n, ast.ClassDef) and n.name == name)


def test_every_public_name_is_in_the_stub():
    top = {n.name for n in STUB.body if isinstance(n, (ast.ClassDef, ast.FunctionDef))}
    assert top == set(tt.__all__)


def test_every_method_of_the_compiled_classes_is_in_the_stub():
    for cls in (tt.Interval, tt.Expression):
        stubbed = {f.name for f in stub_class(cls.__name__).body if isinstance(f, ast.FunctionDef)}
        assert {a for a in dir(cls) if not a.startswith("_")} <= stubbed, cls.__name__


def test_the_stub_gives_the_programs_defaults():
    (otbounds,) = [n for n in STUB.body if isinstance(n, ast.FunctionDef) and n.name == "otbounds"]
    defaults = dict(zip([a.arg for a in otbounds.args.args][-len(otbounds.args.defaults):],
                        [ast.literal_eval(d) for d in otbounds.args.defaults]))
    # The texts' defaults depend on dim: None leaves them to the program
    # (test_otbounds.py checks which texts a run then reads).
    assert (defaults["mu"], defaults["nu"], defaults["cost"]) == (None, None, None)
    assert defaults["method"] == "auto" and defaults["tol"] is None and defaults["n"] is None
    assert defaults["dim"] == 1
    assert defaults["time_limit"] == tt._core._otbounds_time_limit()
    signature = inspect.signature(tt.otbounds)
    assert list(signature.parameters) == list(defaults)
    assert {k: p.default for k, p in signature.parameters.items()} == defaults
