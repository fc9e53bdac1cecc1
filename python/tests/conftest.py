# Helpers of the module's tests: the C++ library's bits, the program, the fixtures.
# SPDX-License-Identifier: MIT
import os
import subprocess
import sys

import numpy as np
import pytest

REFERENCE = os.environ.get("XYZ2GEO_REFERENCE")
PROGRAM = os.environ.get("XYZ2GEO_PROGRAM")
GOLDEN = os.environ.get("XYZ2GEO_GOLDEN")
KNIFE_EDGES = os.environ.get("XYZ2GEO_KNIFE_EDGES")

# Words of the reference program's output per point, by function.
WORDS = {"to_geodetic": 6, "to_cartesian_rad": 3, "to_cartesian_deg": 3,
         "split_angle": 4, "seconds_count": 1, "height_mm": 1}


def reference(function, *inputs, ellipsoid=None):
    """The C++ library's results on the float64 inputs, as uint64 words per point."""
    assert REFERENCE, "XYZ2GEO_REFERENCE names the reference program"
    points = np.stack([np.ascontiguousarray(a, dtype=np.float64).ravel() for a in inputs],
                      axis=1)
    args = [REFERENCE, function]
    if ellipsoid is not None:
        args += ["%x" % np.float64(v).view(np.uint64)
                 for v in (ellipsoid.semi_major_axis_m, ellipsoid.flattening)]
    out = subprocess.run(args, input=points.tobytes(), stdout=subprocess.PIPE, check=True).stdout
    return np.frombuffer(out, dtype=np.uint64).reshape(-1, WORDS[function])


def bits(a):
    return np.ascontiguousarray(a, dtype=np.float64).ravel().view(np.uint64)


def assert_same_bits(name, got, want, inputs):
    """got (float64) and want (uint64 words) hold the same bits; the first few points
    that differ are shown in hexadecimal."""
    got = bits(got)
    if np.array_equal(got, want):
        return
    wrong = np.flatnonzero(got != want)
    rows = []
    for i in wrong[:5]:
        point = " ".join(float(np.ravel(a)[i]).hex() for a in inputs)
        rows.append(f"  {point}: module {int(got[i]):016x}, library {int(want[i]):016x}")
    pytest.fail(f"{name}: {wrong.size} of {got.size} differ, first:\n" + "\n".join(rows))


def run_program(data):
    """The program's standard output, standard error and status on data."""
    assert PROGRAM, "XYZ2GEO_PROGRAM names the program"
    r = subprocess.run([PROGRAM], input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return r.stdout, r.stderr, r.returncode
