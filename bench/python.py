#!/usr/bin/python3
# The Python module against pyproj on 10^6 points: one thread, all threads, and dask.
# SPDX-License-Identifier: MIT
#
#   PYTHONPATH=build/default/python /usr/bin/python3 bench/python.py [POINTS] [ROUNDS]
#
# Each round times every contender once, the order turning from round to round; the
# figures are medians over the rounds, in nanoseconds per point, with the lowest and
# highest ratio to pyproj's time within one round. pyproj is Debian's python3-pyproj
# (PROJ's +inv +proj=cart, one thread), dask Debian's python3-dask (map_blocks over
# chunks of 65,536 points, its threaded scheduler, the module on one thread per chunk).
import os
import platform
import statistics
import sys
import time

import numpy as np

import xyz2geo

points = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 11
cores = len(os.sched_getaffinity(0))

rng = np.random.default_rng(1)
lat = np.arcsin(rng.uniform(-1, 1, points))
lon = rng.uniform(-np.pi, np.pi, points)
x, y, z = xyz2geo.to_cartesian_rad(lat, lon, rng.uniform(-500, 9000, points))

contenders = {}
try:
    import pyproj

    transformer = pyproj.Transformer.from_pipeline("+proj=pipeline +step +inv +proj=cart +ellps=GRS80")
    contenders["pyproj"] = lambda: transformer.transform(x, y, z)
except ImportError:
    print("pyproj is missing (install the Debian package python3-pyproj)", file=sys.stderr)
contenders["xyz2geo threads=1"] = lambda: xyz2geo.to_geodetic(x, y, z, threads=1)
contenders[f"xyz2geo threads=None ({cores})"] = lambda: xyz2geo.to_geodetic(x, y, z)
try:
    import dask
    import dask.array as da

    chunks = [da.from_array(v, chunks=65_536) for v in (x, y, z)]

    def block(x, y, z):
        return xyz2geo.to_geodetic(x, y, z, threads=1).latitude_deg

    def with_dask():
        da.map_blocks(block, *chunks, dtype=np.float64).compute(scheduler="threads")

    contenders[f"dask map_blocks ({cores} threads)"] = with_dask
except ImportError:
    print("dask is missing (install the Debian package python3-dask)", file=sys.stderr)

if "pyproj" in contenders:
    lon_p, lat_p, h_p = contenders["pyproj"]()
    r = xyz2geo.to_geodetic(x, y, z)
    print(f"largest difference from pyproj: {np.max(np.abs(r.latitude_deg - lat_p)):.1e} deg latitude, "
          f"{np.max(np.abs(r.longitude_deg - lon_p)):.1e} deg longitude, "
          f"{np.max(np.abs(r.height_m - h_p)):.1e} m height")

names = list(contenders)
times = {name: [] for name in names}
for k in range(rounds):
    for name in names[k % len(names):] + names[:k % len(names)]:
        start = time.perf_counter()
        contenders[name]()
        times[name].append(time.perf_counter() - start)

print(f"{platform.processor() or platform.machine()}: {open('/proc/cpuinfo').read().split('model name')[1].split(':')[1].splitlines()[0].strip() if os.path.exists('/proc/cpuinfo') else ''}, "
      f"{cores} CPUs for this process; Python {platform.python_version()}, numpy {np.__version__}"
      + (f", pyproj {pyproj.__version__} (PROJ {pyproj.proj_version_str})" if "pyproj" in contenders else "")
      + (f", dask {dask.__version__}" if any(n.startswith("dask") for n in names) else ""))
print(f"{points} points, {rounds} rounds, medians")
for name in names:
    ns = statistics.median(times[name]) / points * 1e9
    line = f"  {name:32} {ns:8.1f} ns a point"
    if "pyproj" in times and name != "pyproj":
        ratios = [p / t for p, t in zip(times["pyproj"], times[name])]
        line += (f"   {statistics.median(times['pyproj']) / statistics.median(times[name]):5.2f} x "
                 f"pyproj's speed ({min(ratios):.2f} to {max(ratios):.2f})")
    print(line)
if "pyproj" in times:
    print(f"  target of the threaded run: min(4, 0.6 x {cores}) = {min(4, 0.6 * cores):.1f} x pyproj's speed")
