# Types of the xyz2geo module: the conversion on numbers and numpy arrays, and the filter.
# SPDX-License-Identifier: MIT
import enum
from typing import Any, Callable, NamedTuple, Protocol, Sequence, Union, overload

import numpy as np
import numpy.typing as npt

__version__: str

# An array argument: a numpy array or anything numpy reads as one, of booleans,
# integers or floats; it is read as float64.
_Array = Union[npt.NDArray[Any], Sequence[Any]]
_Number = Union[float, int, np.number[Any]]

class Outcome(enum.IntEnum):
    """How a conversion from X Y Z ended; only converged comes with a position."""
    converged = 0
    """The iteration met its tolerance."""
    not_settled = 1
    """11 estimates of the latitude did not settle (the program's status 666)."""
    invalid_operation = 2
    """0/0 (the centre 0 0 0, a zero denominator with z = 0), or a NaN coordinate."""
    division_by_zero = 3
    """A zero denominator with z not 0."""
    overflow = 4
    """A square, a quotient or the height beyond the double range; an infinite coordinate."""

def describe(outcome: int) -> str:
    """The outcome in words; 'unknown outcome' for a value outside Outcome."""

class Ellipsoid:
    """A rotational ellipsoid: semi-major axis a (metres), flattening f = (a - b) / a,
    first eccentricity squared e2 = f (2 - f)."""
    @staticmethod
    def grs80() -> Ellipsoid:
        """GRS 80 as the program uses it: a = 6378137 m, e2 = 0.0066943800229."""
    @staticmethod
    def from_flattening(a_m: float, f: float) -> Ellipsoid:
        """Semi-major axis a_m (metres, positive and finite) and flattening f in [0, 1).
        ValueError, saying why, for values that make no ellipsoid."""
    @staticmethod
    def from_inverse_flattening(a_m: float, rf: float) -> Ellipsoid:
        """Semi-major axis a_m (metres) and inverse flattening rf = 1/f (0 for a
        sphere, otherwise finite and above 1). ValueError, saying why, otherwise."""
    @property
    def semi_major_axis_m(self) -> float:
        """Semi-major axis a, metres."""
    @property
    def semi_minor_axis_m(self) -> float:
        """Semi-minor axis b = a (1 - f), metres, in (0, a]."""
    @property
    def flattening(self) -> float:
        """Flattening f, in [0, 1)."""
    @property
    def eccentricity_squared(self) -> float:
        """First eccentricity squared e2, in [0, 1)."""

GRS80: Ellipsoid
"""Ellipsoid.grs80(), the default ellipsoid of the conversions."""

NO_COUNT: int
"""-2**63: the element of seconds_count's and height_mm's arrays where no 64-bit
integer holds the result."""

class Geodetic(NamedTuple):
    """The result of to_geodetic. Where outcome is not converged, the other fields are NaN."""
    latitude_rad: Any
    """Latitude in radians, [-pi/2, pi/2], north positive (float, or float64 array)."""
    longitude_rad: Any
    """Longitude in radians, [-pi, pi], east positive."""
    latitude_deg: Any
    """Latitude in degrees, [-90, 90]."""
    longitude_deg: Any
    """Longitude in degrees, [-180, 180]."""
    height_m: Any
    """Height above the ellipsoid along its normal, metres."""
    outcome: Any
    """Outcome, or a uint8 array of Outcome values."""

class Cartesian(NamedTuple):
    """Earth-centred Cartesian coordinates, metres (floats, or float64 arrays)."""
    x_m: Any
    y_m: Any
    z_m: Any

class DMS(NamedTuple):
    """An angle as sign (+1 or -1), degrees, minutes and seconds of its magnitude; for
    arrays (int32, and float64 seconds), sign 0 and seconds NaN where it is not finite."""
    sign: Any
    degrees: Any
    minutes: Any
    seconds: Any

class Conversion(NamedTuple):
    """What the program writes for a listing, and how it ends."""
    stdout: bytes
    stderr: bytes
    status: int
    """0 at the end of the listing, 666 after a triple that does not convert, 1 after a
    failure report."""

@overload
def to_geodetic(x_m: _Number, y_m: _Number, z_m: _Number, ellipsoid: Ellipsoid = ...,
                threads: int | None = None) -> Geodetic:
    """Earth-centred X, Y, Z (metres) to latitude, longitude (radians and degrees) and
    height (metres) on the ellipsoid, with the program's digits."""
@overload
def to_geodetic(x_m: _Array | _Number, y_m: _Array | _Number, z_m: _Array | _Number,
                ellipsoid: Ellipsoid = ..., threads: int | None = None) -> Geodetic:
    """On arrays of any shape, broadcast together: float64 arrays and a uint8 array of
    outcomes, split over `threads` threads (None: every CPU the process may use)."""

def to_cartesian_rad(latitude_rad: _Array | _Number, longitude_rad: _Array | _Number,
                     height_m: _Array | _Number, ellipsoid: Ellipsoid = ...,
                     threads: int | None = None) -> Cartesian:
    """Latitude and longitude (radians) and height (metres) to X, Y, Z (metres)."""

def to_cartesian_deg(latitude_deg: _Array | _Number, longitude_deg: _Array | _Number,
                     height_m: _Array | _Number, ellipsoid: Ellipsoid = ...,
                     threads: int | None = None) -> Cartesian:
    """Latitude and longitude (degrees) and height (metres) to X, Y, Z (metres)."""

@overload
def split_angle(angle_rad: _Number, threads: int | None = None) -> DMS | None:
    """An angle (radians) as the program splits it; None when it is not finite."""
@overload
def split_angle(angle_rad: _Array, threads: int | None = None) -> DMS: ...

@overload
def seconds_count(seconds: _Number, threads: int | None = None) -> int | None:
    """seconds * 100000 rounded, halves away from zero: the program's unit of
    0.00001"; None where no 64-bit integer holds it."""
@overload
def seconds_count(seconds: _Array, threads: int | None = None) -> npt.NDArray[np.int64]: ...

@overload
def height_mm(height_m: _Number, threads: int | None = None) -> int | None:
    """height_m * 1000 rounded, halves away from zero: whole millimetres; None where no
    64-bit integer holds it."""
@overload
def height_mm(height_m: _Array, threads: int | None = None) -> npt.NDArray[np.int64]: ...

def convert(data: bytes | bytearray | memoryview) -> Conversion:
    """Runs the filter on the bytes of a listing: the program's standard output,
    standard error and status. A str is refused with TypeError."""

class _Reader(Protocol):
    def read(self, size: int, /) -> bytes: ...

class _Writer(Protocol):
    def write(self, data: bytes, /) -> Any: ...

def run_streaming(input: _Reader | Callable[[int], bytes],
                  output: _Writer | Callable[[bytes], Any],
                  error: _Writer | Callable[[bytes], Any] | None = None) -> int:
    """Runs the filter on a listing of any size in bounded memory; returns the status
    (0, 666 or 1). Each write of the program is one call of output or error."""
