# Every double of the module is the C++ library's, bit for bit, on arrays and numbers.
# SPDX-License-Identifier: MIT
import math

import numpy as np
import pytest

import xyz2geo
from conftest import assert_same_bits, bits, reference

rng = np.random.default_rng(20270103)
GEODETIC_FIELDS = ("latitude_rad", "longitude_rad", "latitude_deg", "longitude_deg", "height_m")


def random_points(n):
    """Points near the surface at every latitude, inside the Earth, far out, and on and
    near the axes and the centre."""
    lat = np.arcsin(rng.uniform(-1, 1, n))
    lon = rng.uniform(-np.pi, np.pi, n)
    h = rng.uniform(-10e3, 40e6, n)
    x, y, z = xyz2geo.to_cartesian_rad(lat, lon, h)
    inside = rng.random(n) < 0.2
    x[inside], y[inside], z[inside] = rng.uniform(-1e6, 1e6, (3, inside.sum()))
    return x, y, z


SPECIAL = np.array([
    [0.0, 0.0, 0.0], [-0.0, 0.0, -0.0],                      # the centre
    [0.0, 0.0, 6356752.314], [0.0, 0.0, -6356752.314],       # the poles
    [0.0, -0.0, 1.0], [0.0, 0.0, 1e300],                     # the polar axis
    [1e-300, 0.0, 6356752.0], [5e-324, 5e-324, 1.0],
    [6378137.0, 0.0, 0.0], [-6378137.0, -0.0, 0.0], [0.0, 6378137.0, -0.0],
    [10000.0, 0.0, 10000.0],                                 # does not settle
    [1e155, 1e155, 1e155], [1.0, 1.0, 1e160],                # overflow
    [np.nan, 0.0, 0.0], [0.0, np.nan, 6e6], [1.0, 2.0, np.nan],
    [np.inf, 0.0, 0.0], [0.0, -np.inf, 0.0], [0.0, 0.0, np.inf], [np.inf, np.nan, 1.0],
    [1e-320, -1e-320, 1e-320], [4e6, 4e6, -4e6],
])

ELLIPSOIDS = [
    None,  # GRS 80
    xyz2geo.Ellipsoid.from_flattening(6378137.0, 1 / 298.257223563),
    xyz2geo.Ellipsoid.from_flattening(6371000.0, 0.0),              # a sphere
    xyz2geo.Ellipsoid.from_flattening(1.0, 0.5),
    xyz2geo.Ellipsoid.from_flattening(6378137.0, 1 - 2**-26),       # nearly a disc
    xyz2geo.Ellipsoid.from_flattening(5e-324, 0.1),                 # the smallest a
    xyz2geo.Ellipsoid.from_flattening(1.7976931348623157e308, 0.003),
]


def check_geodetic(x, y, z, ellipsoid=None):
    e = xyz2geo.GRS80 if ellipsoid is None else ellipsoid
    want = reference("to_geodetic", x, y, z, ellipsoid=ellipsoid)
    for threads in (1, 4):
        got = xyz2geo.to_geodetic(x, y, z, e, threads=threads)
        outcome = np.asarray(got.outcome).ravel()
        np.testing.assert_array_equal(outcome, want[:, 5])
        converged = outcome == 0
        for k, name in enumerate(GEODETIC_FIELDS):
            field = np.asarray(getattr(got, name), dtype=np.float64).ravel()
            assert np.isnan(field[~converged]).all(), f"{name}: a number where none converged"
            assert_same_bits(name, field[converged], want[converged, k],
                             [np.ravel(a)[converged] for a in (x, y, z)])


def test_a_million_random_points():
    check_geodetic(*random_points(1_000_000))


@pytest.mark.parametrize("ellipsoid", ELLIPSOIDS, ids=repr)
def test_special_points_on_every_ellipsoid(ellipsoid):
    x, y, z = SPECIAL.T.copy()
    check_geodetic(x, y, z, ellipsoid)
    px, py, pz = random_points(20_000)
    check_geodetic(px, py, pz, ellipsoid)


def test_numbers_give_the_arrays_values():
    for x, y, z in SPECIAL:
        r = xyz2geo.to_geodetic(float(x), float(y), float(z))
        a = xyz2geo.to_geodetic(np.array([x]), y, z)
        assert isinstance(r.outcome, xyz2geo.Outcome) and r.outcome == a.outcome[0]
        for name in GEODETIC_FIELDS:
            value = getattr(r, name)
            assert type(value) is float
            assert bits(value) == bits(getattr(a, name))


def test_outcomes_of_the_special_points():
    r = xyz2geo.to_geodetic(*SPECIAL.T)
    O = xyz2geo.Outcome
    assert [O(o) for o in r.outcome[:2]] == [O.invalid_operation] * 2
    assert O(r.outcome[11]) is O.not_settled
    assert O(r.outcome[12]) is O.overflow
    assert list(r.outcome[14:21]) == [O.invalid_operation] * 3 + [O.overflow] * 3 + [O.invalid_operation]
    assert xyz2geo.describe(O.not_settled) == "not settled: the latitude still moved after 11 estimates"
    assert xyz2geo.describe(9) == "unknown outcome"


def values_for_the_fields():
    v = np.concatenate([
        rng.uniform(-3.5, 3.5, 200_000),
        rng.uniform(-1e6, 1e6, 1000),
        rng.uniform(0, 60, 200_000),
        np.array([0.0, -0.0, np.pi, -np.pi, np.pi / 2, 59.999995, 59.9999949999,
                  0.000005, -0.000005, 2.5e-6, 92233720368547.75, 92233720368547.8,
                  9.2233720368547758e15, -9.2233720368547758e15, 1e300, -1e300,
                  np.nan, np.inf, -np.inf, 5e-324]),
    ])
    return v


@pytest.mark.parametrize("function", ["to_cartesian_rad", "to_cartesian_deg"])
def test_to_cartesian(function):
    lat = np.concatenate([rng.uniform(-np.pi / 2, np.pi / 2, 100_000), rng.uniform(-90, 90, 100_000)])
    lon = rng.uniform(-200, 200, lat.size)
    h = rng.uniform(-1e4, 1e8, lat.size)
    lat[:4], lon[:4], h[:4] = [np.nan, np.inf, 0.0, 1e300], [0.0, 1.0, -np.inf, 0.0], [0.0, 0.0, 0.0, 1e300]
    for ellipsoid in (None, ELLIPSOIDS[2], ELLIPSOIDS[4]):
        e = xyz2geo.GRS80 if ellipsoid is None else ellipsoid
        want = reference(function, lat, lon, h, ellipsoid=ellipsoid)
        got = getattr(xyz2geo, function)(lat, lon, h, e)
        for k, name in enumerate(("x_m", "y_m", "z_m")):
            assert_same_bits(name, getattr(got, name), want[:, k], [lat, lon, h])
        one = getattr(xyz2geo, function)(float(lat[7]), float(lon[7]), float(h[7]), e)
        assert [bits(c)[0] for c in one] == [int(w) for w in want[7]]


def test_split_angle():
    v = values_for_the_fields()
    want = reference("split_angle", v)
    got = xyz2geo.split_angle(v)
    finite = np.isfinite(v)
    np.testing.assert_array_equal(got.sign[finite], want[finite, 0].view(np.int64))
    np.testing.assert_array_equal(got.degrees[finite], want[finite, 1].view(np.int64))
    np.testing.assert_array_equal(got.minutes[finite], want[finite, 2].view(np.int64))
    assert_same_bits("seconds", got.seconds[finite], want[finite, 3], [v[finite]])
    assert (got.sign[~finite] == 0).all() and np.isnan(got.seconds[~finite]).all()
    assert xyz2geo.split_angle(math.nan) is None and xyz2geo.split_angle(-math.inf) is None
    assert xyz2geo.split_angle(-0.0) == (1, 0, 0, 0.0)
    assert tuple(xyz2geo.split_angle(v[3])) == tuple(x[3] for x in got)


@pytest.mark.parametrize("function", ["seconds_count", "height_mm"])
def test_counts(function):
    v = values_for_the_fields()
    want = reference(function, v).ravel().view(np.int64)
    got = getattr(xyz2geo, function)(v)
    assert got.dtype == np.int64
    np.testing.assert_array_equal(got, want)
    assert (got[~np.isfinite(v)] == xyz2geo.NO_COUNT).all()
    for value, count in zip(v[-20:], want[-20:]):
        one = getattr(xyz2geo, function)(float(value))
        assert one == (None if count == xyz2geo.NO_COUNT else int(count))
    assert xyz2geo.height_mm(-20.000108) == -20000 and xyz2geo.height_mm(0.0005) == 1
