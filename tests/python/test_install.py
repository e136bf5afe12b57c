"""The one-command install (cmake --install <build> --component python) into a
staging folder, then the package imported from there alone and run."""

import os
import pathlib
import shutil
import subprocess
import sys

import pytest


def test_the_installed_package_imports_and_runs(tmp_path):
    build = os.environ.get("TOOLKIT_BINARY_DIR")
    if not build or shutil.which("cmake") is None:
        pytest.skip("needs the build folder (TOOLKIT_BINARY_DIR) and cmake")
    stage = tmp_path / "stage"
    install = subprocess.run(["cmake", "--install", build, "--component", "python"],
                             env=dict(os.environ, DESTDIR=str(stage)), capture_output=True,
                             text=True)
    assert install.returncode == 0, install.stderr
    (package,) = stage.rglob("transport_toolkit/__init__.py")
    names = {p.name for p in package.parent.iterdir()}
    assert {"__init__.pyi", "py.typed", "_monge.py", "_otbounds.py"} <= names
    assert any(n.startswith("_core.") and n.endswith(".so") for n in names)
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env["PYTHONPATH"] = str(package.parent.parent)
    run = subprocess.run(
        [sys.executable, "-c",
         "import transport_toolkit as tt; r = tt.otbounds(); print(tt.__file__); "
         "print(2/105 in r)"],
        capture_output=True, text=True, env=env, cwd=tmp_path)
    assert run.returncode == 0, run.stderr
    assert run.stdout.splitlines() == [str(package), "True"]
