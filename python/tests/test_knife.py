# The knife-edge listing: the module's doubles are the library's on its points, and
# convert() gives the program's bytes for the whole listing.
# SPDX-License-Identifier: MIT
import os

import numpy as np
import pytest

import xyz2geo
from conftest import KNIFE_EDGES, assert_same_bits, reference, run_program

if not KNIFE_EDGES or not os.path.exists(KNIFE_EDGES):
    pytest.skip(f"the knife-edge listing {KNIFE_EDGES} is missing "
                "(the test math.knife.corpus makes it, with MPFR: install the Debian "
                "package libmpfr-dev)", allow_module_level=True)

with open(KNIFE_EDGES, "rb") as f:
    LISTING = f.read()


def test_points_bit_for_bit():
    # Each triple is one line of three values with 17 digits, which float() reads to the
    # doubles that the program's reader makes.
    triples = [line.split() for line in LISTING.split(b"\n")
               if line and b"adjusted point" not in line]
    x, y, z = np.array(triples, dtype=np.float64).T.copy()
    assert x.size > 10_000
    want = reference("to_geodetic", x, y, z)
    got = xyz2geo.to_geodetic(x, y, z)
    assert (got.outcome == 0).all() and (want[:, 5] == 0).all()
    for k, name in enumerate(("latitude_rad", "longitude_rad", "latitude_deg",
                              "longitude_deg", "height_m")):
        assert_same_bits(name, getattr(got, name), want[:, k], [x, y, z])


def test_convert_gives_the_programs_bytes():
    stdout, stderr, status = run_program(LISTING)
    r = xyz2geo.convert(LISTING)
    assert (r.status, r.stderr) == (status, stderr) == (0, b"")
    assert r.stdout == stdout
