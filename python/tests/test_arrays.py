# Arrays: broadcasting, dtypes and strides, errors, threads, the GIL, flags, memory.
# SPDX-License-Identifier: MIT
import ctypes
import gc
import pickle
import sys
import threading
import time
import tracemalloc

import numpy as np
import pytest

import xyz2geo

X, Y, Z = 4075539.506, 931735.388, 4801629.450
FIELDS = ("latitude_rad", "longitude_rad", "latitude_deg", "longitude_deg", "height_m", "outcome")


def points(n, seed=1):
    rng = np.random.default_rng(seed)
    lat = rng.uniform(-np.pi / 2, np.pi / 2, n)
    lon = rng.uniform(-np.pi, np.pi, n)
    return xyz2geo.to_cartesian_rad(lat, lon, rng.uniform(-500, 9000, n))


def same(a, b):
    return all(np.asarray(p).tobytes() == np.asarray(q).tobytes() for p, q in zip(a, b))


def test_broadcasting_as_numpy():
    x, y, z = points(24)
    cases = [
        ((x.reshape(2, 3, 4), y.reshape(2, 3, 4), z.reshape(2, 3, 4)), (2, 3, 4)),
        ((x[:4], y[:3, None], Z), (3, 4)),
        ((x[:4].reshape(4, 1, 1), y[:5].reshape(1, 5, 1), z[:2]), (4, 5, 2)),
        ((X, [Y, -Y], [[Z], [-Z], [0.0]]), (3, 2)),
        ((np.float64(X), np.array(Y), Z), ()),
        ((x[:0], Y, Z), (0,)),
        ((x[:6].reshape(2, 3).T, y[:3, None], z[:2]), (3, 2)),  # an axis of 1 and a transposed one
    ]
    for (a, b, c), shape in cases:
        r = xyz2geo.to_geodetic(a, b, c)
        wx, wy, wz = np.broadcast_arrays(*(np.asarray(v, dtype=np.float64) for v in (a, b, c)))
        assert np.asarray(r.latitude_rad).shape == shape
        for name in FIELDS:
            got = np.asarray(getattr(r, name))
            assert got.shape == shape and got.dtype == (np.uint8 if name == "outcome" else np.float64)
        for index in np.ndindex(shape):
            one = xyz2geo.to_geodetic(float(wx[index]), float(wy[index]), float(wz[index]))
            for name in FIELDS:
                assert np.asarray(getattr(r, name))[index].tobytes() == \
                    np.asarray(getattr(one, name), dtype=np.asarray(getattr(r, name)).dtype).tobytes()


def test_dtypes_and_strides_read_as_float64():
    x, y, z = points(64)
    want = xyz2geo.to_geodetic(x.astype(np.float32).astype(np.float64), y, z)
    for form in (x.astype(np.float32), x.astype(">f4"), list(x.astype(np.float32))):
        assert same(xyz2geo.to_geodetic(form, y, z), want)
    big = np.empty(128)
    big[::2] = x
    assert same(xyz2geo.to_geodetic(big[::2], y, z), xyz2geo.to_geodetic(x, y, z))
    assert same(xyz2geo.to_geodetic(x.astype(">f8"), y, z), xyz2geo.to_geodetic(x, y, z))
    # Unaligned doubles, read in place.
    raw = np.zeros(64 * 8 + 1, dtype=np.uint8)
    unaligned = raw[1:].view(np.float64)
    unaligned[:] = x
    assert not unaligned.flags.aligned
    assert same(xyz2geo.to_geodetic(unaligned, y, z), xyz2geo.to_geodetic(x, y, z))
    # Large enough that the converted copies are pages of their own, which would be given
    # back to the system if the call let go of them before reading them.
    many = points(1_000_000)
    assert same(xyz2geo.to_geodetic(*(v.astype(np.float32) for v in many), threads=3),
                xyz2geo.to_geodetic(*(v.astype(np.float32).astype(np.float64) for v in many)))
    ints = xyz2geo.to_geodetic(np.array([4075540, 0], dtype=np.int64), np.uint16(0),
                               np.array([True, False]))
    assert same(ints, xyz2geo.to_geodetic([4075540.0, 0.0], 0.0, [1.0, 0.0]))
    assert list(xyz2geo.height_mm(np.array([1, 2], dtype=np.int8))) == [1000, 2000]


def test_wrong_types_and_shapes():
    for bad in ("1.0", b"1.0", None, 1 + 2j, np.array([1 + 0j]), np.array(["1"]),
                np.array([1.0, None], dtype=object), [[1.0, 2.0], [3.0]]):
        with pytest.raises(TypeError):
            xyz2geo.to_geodetic(bad, Y, Z)
    with pytest.raises(ValueError, match=r"broadcast together with shapes \(3,\) \(2,\) \(\)"):
        xyz2geo.to_geodetic(np.zeros(3), np.zeros(2), 0.0)
    with pytest.raises(ValueError, match="broadcast"):
        xyz2geo.to_cartesian_deg(np.zeros((2, 3)), np.zeros((3, 2)), 0.0)
    for threads, error in ((0, ValueError), (-1, ValueError), (1.5, TypeError), ("2", TypeError),
                           (True, TypeError)):
        with pytest.raises(error, match="threads"):
            xyz2geo.to_geodetic(X, Y, Z, threads=threads)
    with pytest.raises(TypeError):
        xyz2geo.to_geodetic(X, Y, Z, ellipsoid="GRS80")


def test_ellipsoids():
    E = xyz2geo.Ellipsoid
    g = E.grs80()
    assert (g.semi_major_axis_m, g.eccentricity_squared) == (6378137.0, 0.0066943800229)
    assert g == xyz2geo.GRS80 and repr(g) == "Ellipsoid.grs80()"
    assert g != None and g != "GRS80" and None not in [g]  # noqa: E711
    bessel = E.from_inverse_flattening(6377397.155, 299.1528128)
    assert bessel.flattening == 1 / 299.1528128 and bessel == E.from_flattening(6377397.155, 1 / 299.1528128)
    assert E.from_inverse_flattening(6371000.0, 0.0).semi_minor_axis_m == 6371000.0
    for e in (g, bessel, E.from_flattening(1.0, 0.0)):
        back = pickle.loads(pickle.dumps(e))
        assert back == e and repr(back) == repr(e) and hash(back) == hash(e)
    refused = [
        (E.from_flattening, (0.0, 0.1), "a_m must be positive and finite, not 0.0"),
        (E.from_flattening, (float("inf"), 0.1), "a_m must be positive and finite, not inf"),
        (E.from_flattening, (1.0, 1.0), r"f must be in \[0, 1\), not 1.0"),
        (E.from_flattening, (1.0, float("nan")), r"f must be in \[0, 1\), not nan"),
        (E.from_flattening, (1.0, -0.1), r"f must be in \[0, 1\), not -0.1"),
        (E.from_flattening, (1.0, 1 - 2**-40), "so close to 1"),
        (E.from_inverse_flattening, (1.0, 1.0), "rf must be 0"),
        (E.from_inverse_flattening, (1.0, 0.5), "rf must be 0"),
        (E.from_inverse_flattening, (-1.0, 300.0), "a_m must be positive"),
        (E.from_inverse_flattening, (1.0, 1 + 2**-40), "so close to 1"),
    ]
    for make, args, message in refused:
        with pytest.raises(ValueError, match=message):
            make(*args)


@pytest.mark.parametrize("function, arguments", [
    ("to_geodetic", 3), ("to_cartesian_deg", 3), ("to_cartesian_rad", 3),
    ("split_angle", 1), ("seconds_count", 1), ("height_mm", 1)])
def test_the_same_bytes_whatever_the_threads(function, arguments):
    x, y, z = points(300_001, seed=7)
    values = (x, y, z)[:arguments] if arguments == 3 else (x / 1e6,)
    if function.startswith("to_cartesian"):
        values = (x / 1e5, y / 1e5, z / 1e3)
    f = getattr(xyz2geo, function)
    one = f(*values, threads=1)
    for threads in (2, 3, 7, 16, None):
        assert same(np.atleast_1d(f(*values, threads=threads)) if arguments == 1 else f(*values, threads=threads),
                    np.atleast_1d(one) if arguments == 1 else one), threads
    # Broadcast inputs too, split across rows.
    r = xyz2geo.to_geodetic(x[:1000, None], y[None, :300], Z, threads=1)
    assert same(xyz2geo.to_geodetic(x[:1000, None], y[None, :300], Z, threads=5), r)


def test_the_gil_is_released():
    x, y, z = points(2_000_000, seed=3)
    ticks = []
    done = threading.Event()

    def tick():
        while not done.is_set():
            ticks.append(time.perf_counter())
            time.sleep(0.001)

    t = threading.Thread(target=tick)
    t.start()
    while not ticks:
        time.sleep(0.001)
    start = time.perf_counter()
    xyz2geo.to_geodetic(x, y, z, threads=1)
    end = time.perf_counter()
    done.set()
    t.join()
    during = [s for s in ticks if start < s < end]
    # A call that held the GIL would let the other thread run at most once or twice.
    assert end - start > 0.05 and len(during) >= 5, (end - start, len(during))


libm = ctypes.CDLL("libm.so.6")
FE_ALL_EXCEPT = 0x3D  # x86-64 and arm64 alike: invalid, divide-by-zero, overflow, underflow, inexact


@pytest.mark.skipif(sys.platform != "linux", reason="the C library's fenv functions")
def test_no_floating_point_flag_is_left_raised():
    x = np.array([0.0, 1e155, np.inf, np.nan, 10000.0, 1e-320, X])
    y = np.array([0.0, 1e155, 0.0, 0.0, 0.0, 1e-320, Y])
    z = np.array([0.0, 1e155, 0.0, 0.0, 10000.0, 1e-320, Z])
    huge = np.array([1e300, -1e300, np.inf, np.nan, 0.5])
    calls = [
        lambda: xyz2geo.to_geodetic(x, y, z),
        lambda: xyz2geo.to_geodetic(0.0, 0.0, 0.0),
        lambda: xyz2geo.to_geodetic(1e155, 1e155, 1e155),
        lambda: xyz2geo.to_cartesian_deg(x, y, z),
        lambda: xyz2geo.split_angle(x),
        lambda: xyz2geo.height_mm(huge),
        lambda: xyz2geo.seconds_count(1e300),
    ]
    for k, call in enumerate(calls):
        libm.feclearexcept(FE_ALL_EXCEPT)
        call()
        assert libm.fetestexcept(FE_ALL_EXCEPT) == 0, k
    # The caller's own flags stay as they were.
    libm.feraiseexcept(0x01)  # invalid
    xyz2geo.to_geodetic(x, y, z)
    assert libm.fetestexcept(FE_ALL_EXCEPT) == 0x01
    libm.feclearexcept(FE_ALL_EXCEPT)
    with np.errstate(all="raise"):
        xyz2geo.to_geodetic(x, y, z)
        np.add(1.0, 1.0)


def test_reference_counts_and_no_leak():
    x, y, z = points(1000)
    data = b" adjusted point\n1 2 3\n4 5 6\n"
    counts = [sys.getrefcount(v) for v in (x, y, z, data, xyz2geo.GRS80)]

    def calls():
        r = xyz2geo.to_geodetic(x, y, z)
        xyz2geo.to_geodetic(X, Y, Z)
        xyz2geo.to_cartesian_rad(r.latitude_rad, r.longitude_rad, r.height_m)
        xyz2geo.split_angle(r.latitude_rad)
        xyz2geo.split_angle(0.5)
        xyz2geo.seconds_count(r.height_m)
        xyz2geo.height_mm(1.0)
        xyz2geo.convert(data)
        xyz2geo.run_streaming(lambda n, b=[data]: b.pop() if b else b"", lambda b: None)
        for bad in (lambda: xyz2geo.to_geodetic(x, "y", z), lambda: xyz2geo.convert("x"),
                    lambda: xyz2geo.Ellipsoid.from_flattening(-1.0, 0.0),
                    lambda: xyz2geo.to_geodetic(x[:3], y[:2], z)):
            try:
                bad()
            except (TypeError, ValueError):
                pass

    for _ in range(50):
        calls()
    gc.collect()
    tracemalloc.start()
    before = tracemalloc.take_snapshot()
    for _ in range(500):
        calls()
    gc.collect()
    after = tracemalloc.take_snapshot()
    tracemalloc.stop()
    grown = sum(s.size_diff for s in after.compare_to(before, "filename"))
    assert grown < 64 * 1024, after.compare_to(before, "lineno")[:5]
    assert [sys.getrefcount(v) for v in (x, y, z, data, xyz2geo.GRS80)] == counts


def test_float64_input_is_not_copied():
    x, y, z = points(200_000)
    xyz2geo.to_geodetic(x, y, z)
    tracemalloc.start()
    xyz2geo.to_geodetic(x, y, z, threads=1)
    _, peak = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    # Six results of 200,000 elements (five of 8 bytes, one of 1): nothing more.
    assert peak < 200_000 * 41 + 64 * 1024, peak
