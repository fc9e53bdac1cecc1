// xyz2geo for JavaScript: the program compiled to WebAssembly.
// SPDX-License-Identifier: MIT
import type { ProgramStreams } from './host.js';

export type { ProgramStreams } from './host.js';

/** What one run of the program gave. */
export interface Conversion {
  /** Standard output: the listing's markers and result lines, CR LF line ends. */
  stdout: Uint8Array;
  /** Standard error: a failure report, or nothing. */
  stderr: Uint8Array;
  /** 0 at the end of the input, 1 after a failure report, 666 after the stop. */
  status: number;
}

/** How convert() takes its input. */
export interface ConvertOptions {
  /**
   * Hands the input's buffer to the worker instead of copying it, when the input fills
   * its buffer (an ArrayBuffer, or a view of all of one): the caller's buffer is
   * detached at the call. Otherwise the input is copied.
   */
  transfer?: boolean;
}

/**
 * Runs the program on a whole listing on a worker (a worker thread in Node, a Web Worker
 * in browsers), so that the calling thread goes on meanwhile. The input is taken as it is
 * at the call; a Blob or File is read in slices. A string is refused with a TypeError:
 * encode it first (`new TextEncoder().encode(text)`), as the program reads raw bytes; so
 * is a detached buffer. An output beyond 4 GiB rejects with a RangeError: stream() has no
 * such limit.
 */
export function convert(input: Uint8Array | ArrayBuffer | SharedArrayBuffer | ArrayBufferView | Blob,
                        options?: ConvertOptions): Promise<Conversion>;

/**
 * Runs the program on a whole listing on the calling thread, which it holds until the
 * run ends. In Node the module is compiled here if it is not yet; in browsers only after
 * `await compiledModule()`.
 */
export function convertSync(input: Uint8Array | ArrayBuffer | SharedArrayBuffer | ArrayBufferView): Conversion;

/**
 * How a run of stream() ended when it did not end at the end of its input: the readable
 * side errors with it after the output the program wrote.
 */
export class ConversionError extends Error {
  /** 1 after a failure report, 666 after the stop. */
  readonly status: number;
  /** Standard error: the failure report, or nothing. */
  readonly stderr: Uint8Array;
}

/**
 * The program as a transform stream of bytes on a worker: the listing is written to
 * `writable`, its standard output read from `readable`, with backpressure both ways. In
 * browsers only where the page is cross-origin isolated (SharedArrayBuffer); elsewhere
 * it throws an Error that says so.
 */
export function stream(): { writable: WritableStream<BufferSource>; readable: ReadableStream<Uint8Array> };

/**
 * Runs the program on streams given as callbacks and gives its exit status. A write
 * that throws an Error with a `code` (ENOSPC, EDQUOT, EFBIG, EACCES, EPERM, EPIPE, ...)
 * meets the program as that failure of a write does on Linux. The callbacks are
 * synchronous: one that returns a Promise rejects the run with a TypeError.
 */
export function run(io: ProgramStreams): Promise<number>;

/** The program's module, compiled once from the xyz2geo.wasm beside this file. */
export function compiledModule(): Promise<WebAssembly.Module>;

// The geodesy functions (geodesy.js): the conversion of <xyz2geo/geodesy.hpp>, bit for
// bit, after one load.

/** Where init() and initSync() find the module by default: xyz2geo-geodesy.wasm beside geodesy.js. */
export const geodesyWasmUrl: URL;

/**
 * Loads the geodesy functions' module, once; every function below may then be called
 * synchronously. `source`: the module, its bytes, a URL to fetch (relative to this
 * file) or a Response; by default xyz2geo-geodesy.wasm beside this file. Rejects with an
 * Error that names the URL when the module cannot be had.
 */
export function init(source?: WebAssembly.Module | BufferSource | URL | string | Response): Promise<void>;

/**
 * Loads the module synchronously: from `source` (the module or its bytes), or in Node
 * (20.16, 22.3 or later) from xyz2geo-geodesy.wasm beside this file.
 */
export function initSync(source?: WebAssembly.Module | BufferSource): void;

/** A rotational ellipsoid, made by its static functions only. */
export class Ellipsoid {
  private constructor();
  /** GRS 80 as the program uses it: a = 6378137 m, e2 the decimal 0.0066943800229. */
  static grs80(): Ellipsoid;
  /**
   * The ellipsoid of semi-major axis `aM` (metres, positive and finite) and flattening
   * `f` in [0, 1), e2 = f (2 - f); null for values that make no ellipsoid.
   */
  static fromFlattening(aM: number, f: number): Ellipsoid | null;
  /**
   * The ellipsoid of semi-major axis `aM` (metres) and inverse flattening `rf` (0 for a
   * sphere, otherwise finite and above 1); null for values that make no ellipsoid.
   */
  static fromInverseFlattening(aM: number, rf: number): Ellipsoid | null;
  /** Semi-major axis a, metres. */
  readonly semiMajorAxisM: number;
  /** Semi-minor axis b = a (1 - f), metres, in (0, a]. */
  readonly semiMinorAxisM: number;
  /** Flattening f, in [0, 1). */
  readonly flattening: number;
  /** First eccentricity squared e2, in [0, 1). */
  readonly eccentricitySquared: number;
}

/** How a conversion from X Y Z ended; only 'converged' comes with a position. */
export type Outcome = 'converged' | 'not_settled' | 'invalid_operation' | 'division_by_zero' | 'overflow';

/** The outcomes in the order of their values in a batch's outcomes array. */
export const outcomeNames: readonly Outcome[];

/** The outcome (its name or its value) in words; "unknown outcome" for anything else. */
export function describe(outcome: Outcome | number): string;

/** A geodetic position: the degrees are the radians times 180 / pi, as the program computes them. */
export interface GeodeticPosition {
  /** [-pi/2, pi/2], north positive. */
  latitudeRad: number;
  /** [-pi, pi], east positive. */
  longitudeRad: number;
  /** [-90, 90]. */
  latitudeDeg: number;
  /** [-180, 180]. */
  longitudeDeg: number;
  /** Above the ellipsoid, along its normal, metres. */
  heightM: number;
}

/** The result of toGeodetic: the position exactly when the outcome is 'converged'. */
export type GeodeticResult =
  | { outcome: 'converged'; description: string; position: GeodeticPosition }
  | { outcome: Exclude<Outcome, 'converged'>; description: string; position: null };

/**
 * Earth-centred X, Y, Z (metres) to latitude, longitude and height on the ellipsoid
 * (GRS 80 when left out). Never throws for a point: the outcome says why one has no
 * position (the centre, a point deep inside the Earth that does not settle, NaN,
 * infinities).
 */
export function toGeodetic(xM: number, yM: number, zM: number, ellipsoid?: Ellipsoid): GeodeticResult;

/** What toGeodeticBatch wrote. */
export interface GeodeticBatch {
  /** latitudeDeg, longitudeDeg, heightM per point; NaN for a point that did not converge. */
  out: Float64Array;
  /** Each point's outcome as its index in outcomeNames. */
  outcomes: Uint8Array;
  /** How many points did not converge. */
  notConverged: number;
}

/**
 * toGeodetic on every point of `xyzM` (x, y, z, x, y, z, ... in metres). `out` (3 per
 * point; may be `xyzM` itself) and `outcomes` (1 per point) are made when left out, and
 * otherwise written from their start and returned.
 */
export function toGeodeticBatch(xyzM: Float64Array, out?: Float64Array, outcomes?: Uint8Array,
                                ellipsoid?: Ellipsoid): GeodeticBatch;

/** Earth-centred Cartesian coordinates, metres. */
export interface CartesianPosition {
  xM: number;
  yM: number;
  zM: number;
}

/** Latitude and longitude (degrees) and height (metres) to X, Y, Z, in closed form. */
export function toCartesianDeg(latitudeDeg: number, longitudeDeg: number, heightM: number,
                               ellipsoid?: Ellipsoid): CartesianPosition;
/** As toCartesianDeg, with latitude and longitude in radians. */
export function toCartesianRad(latitudeRad: number, longitudeRad: number, heightM: number,
                               ellipsoid?: Ellipsoid): CartesianPosition;
/** toCartesianDeg on (latitudeDeg, longitudeDeg, heightM) triples; `out` may be the input itself. */
export function toCartesianDegBatch(latLonHeight: Float64Array, out?: Float64Array,
                                    ellipsoid?: Ellipsoid): Float64Array;
/** toCartesianRad on (latitudeRad, longitudeRad, heightM) triples; `out` may be the input itself. */
export function toCartesianRadBatch(latLonHeight: Float64Array, out?: Float64Array,
                                    ellipsoid?: Ellipsoid): Float64Array;

/** An angle as sign, degrees, minutes and seconds of its magnitude. */
export interface Dms {
  /** +1 or -1 (-1 exactly when the angle is below zero): N or E for +1, S or W for -1. */
  sign: 1 | -1;
  /** [0, 180]. */
  degrees: number;
  /** [0, 59]. */
  minutes: number;
  /** [0, 60), before rounding: secondsCount gives the program's field. */
  seconds: number;
}

/** Splits `angleRad` as the program splits a latitude or longitude; null when not finite. */
export function splitAngle(angleRad: number): Dms | null;
/** Seconds in units of 0.00001 arc-second, halves away from zero; null where no 64-bit integer holds it. */
export function secondsCount(seconds: number): number | null;
/** A height (metres) in whole millimetres, halves away from zero; null where no 64-bit integer holds it. */
export function heightMm(heightM: number): number | null;
