"""python/examples/compare_pot.py, run as a user runs it."""

import os
import pathlib
import subprocess
import sys

import pytest


def test_the_example_runs(tmp_path):
    """python/examples/compare_pot.py runs and writes its plot (POT and matplotlib
    come with scripts/setup)."""
    pytest.importorskip("ot")
    pytest.importorskip("matplotlib")
    example = pathlib.Path(__file__).parents[2] / "python" / "examples" / "compare_pot.py"
    output = tmp_path / "compare_pot.png"
    run = subprocess.run([sys.executable, str(example), str(output)], capture_output=True,
                         text=True, env=dict(os.environ, MPLBACKEND="Agg"), cwd=tmp_path)
    assert run.returncode == 0, run.stderr
    assert output.stat().st_size > 10_000 and "cost |x-y|^3" in run.stdout
