# The Python blocks of python/README.md run as a reader would run them, in order, in a
# folder that holds the files they name (all but the one that needs a dask cluster).
# SPDX-License-Identifier: MIT
import os
import re
import shutil

import numpy as np
import pytest

import xyz2geo

README = os.path.join(os.path.dirname(__file__), "..", "README.md")
EXAMPLE = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "listing")


def test_the_readmes_examples(tmp_path, monkeypatch):
    blocks = re.findall(r"^```python\n(.*?)^```$", open(README).read(), re.S | re.M)
    assert len(blocks) >= 6
    monkeypatch.chdir(tmp_path)
    np.savetxt("stations.xyz", [[4075539.506, 931735.388, 4801629.450], [0.0, 0.0, 0.0]])
    shutil.copy(EXAMPLE + ".in", "network.lst")
    x, y, z = xyz2geo.to_cartesian_deg(np.array([49.0, -33.5]), np.array([12.0, -70.7]), 500.0)
    names = {"x": x, "y": y, "z": z}
    with open(EXAMPLE + ".out", "rb") as f:
        want = f.read()
    ran = 0
    for block in blocks:
        if "Client(" in block or ("pyproj" in block and not _has("pyproj")) or \
                ("dask" in block and not _has("dask")):
            continue
        exec(compile(block, README, "exec"), names)
        ran += 1
        if ran == 1:
            # The station converts, the centre does not.
            assert np.isnan(names["r"].latitude_deg[1]) and list(names["bad"]) == [False, True]
        if "convert(" in block:
            assert (names["out"], names["err"], names["status"]) == (want, b"", 0)
        if "run_streaming(" in block:
            with open("coordinates.txt", "rb") as f:
                assert (f.read(), names["status"]) == (want, 0)
    assert ran >= 5


def _has(module):
    try:
        __import__(module)
        return True
    except ImportError:
        return False
