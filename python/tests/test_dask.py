# A chunked dask array of 10^6 points through the module gives the plain call's bytes.
# SPDX-License-Identifier: MIT
import numpy as np
import pytest

import xyz2geo

da = pytest.importorskip("dask.array", reason="dask is missing (install the "
                                              "Debian package python3-dask)")


def test_map_blocks_on_a_million_points():
    rng = np.random.default_rng(5)
    n = 1_000_000
    lat = np.arcsin(rng.uniform(-1, 1, n))
    x, y, z = xyz2geo.to_cartesian_rad(lat, rng.uniform(-np.pi, np.pi, n), rng.uniform(-500, 9e3, n))
    plain = xyz2geo.to_geodetic(x, y, z)
    X, Y, Z = (da.from_array(v, chunks=65_536) for v in (x, y, z))

    def block(x, y, z, field):
        return np.asarray(getattr(xyz2geo.to_geodetic(x, y, z, threads=1), field))

    for field in ("latitude_deg", "longitude_deg", "height_m", "outcome"):
        dtype = np.uint8 if field == "outcome" else np.float64
        lazy = da.map_blocks(block, X, Y, Z, field=field, dtype=dtype)
        got = lazy.compute(scheduler="threads")
        assert got.dtype == dtype
        assert got.tobytes() == np.asarray(getattr(plain, field)).tobytes()
