// The geodesy functions of xyz2geo for JavaScript: the conversion of <xyz2geo/geodesy.hpp>
// compiled to WebAssembly (xyz2geo-geodesy.wasm), loaded once and then called
// synchronously.
// SPDX-License-Identifier: MIT
//
// The module is a library of its own beside the program's xyz2geo.wasm: one instance
// for the whole process, which imports nothing and keeps no state between calls but
// the fixed areas through which results come back (see src/wasm/geodesy_module.cpp).
// Every result is the double that the native library gives for the same arguments.

export const geodesyWasmUrl = new URL('./xyz2geo-geodesy.wasm', import.meta.url);

// The outcomes of a conversion, in the order of the header's enumeration: the value
// of each in a batch's outcomes is its index here.
/** @typedef {import('./index.js').Outcome} Outcome */
/** @type {typeof import('./index.js').outcomeNames} */
export const outcomeNames = Object.freeze([
  'converged', 'not_settled', 'invalid_operation', 'division_by_zero', 'overflow',
]);
const outcomeCode = new Map(outcomeNames.map((name, code) => [name, code]));

/** @type {any} */
let wasm = null;      // the instance's exports, once loaded
let loading = null;   // the Promise of init(), while it runs
let descriptions = [];
let memory = null;
/** @type {any} */
let values = null;    // Float64Array over the module's result area
let batchIn = null;
let batchOut = null;
let batchOutcomes = null;
let batchPoints = 0;

// Views over the module's memory, made again when a growth of it has detached them
// (the accurate paths of the functions may allocate): a detached view has length 0.
function views() {
  if (values !== null && values.length !== 0) return;
  const buffer = memory.buffer;
  values = new Float64Array(buffer, wasm.xyz2geo_values(), 8);
  batchPoints = wasm.xyz2geo_batch_points();
  batchIn = new Float64Array(buffer, wasm.xyz2geo_batch_input(), 3 * batchPoints);
  batchOut = new Float64Array(buffer, wasm.xyz2geo_batch_output(), 3 * batchPoints);
  batchOutcomes = new Uint8Array(buffer, wasm.xyz2geo_batch_outcomes(), batchPoints);
}

// Instantiates the compiled module and makes the tables that do not change: describe's
// texts and GRS 80. A load that initSync() finished while init() was compiling is kept.
function start(module) {
  if (wasm !== null) return;
  const instance = new WebAssembly.Instance(module, {});
  /** @type {() => void} */ (instance.exports._initialize)();
  wasm = instance.exports;
  memory = wasm.memory;
  values = null;
  views();
  const decoder = new TextDecoder();
  descriptions = [];
  for (let code = 0; code <= outcomeNames.length; ++code) {
    const bytes = new Uint8Array(memory.buffer, wasm.xyz2geo_describe(code));
    descriptions.push(decoder.decode(bytes.subarray(0, bytes.indexOf(0))));
  }
  wasm.xyz2geo_ellipsoid(1, 0, 0, 0);
  views();
  grs80Ellipsoid = new Ellipsoid(making, 1, values[0], values[1], values[2], values[3]);
}

function sourceMessage(name) {
  return `xyz2geo: ${name}() takes a WebAssembly.Module of xyz2geo-geodesy.wasm or its bytes` +
         (name === 'init' ? ', a URL or a Response' : '');
}

function isNode() {
  return typeof process === 'object' && process !== null && typeof process.versions?.node === 'string';
}

// Node's file system, without an import that a bundler for browsers would follow:
// process.getBuiltinModule (Node 20.16, 22.3 and later), else null.
function nodeFs() {
  return typeof process.getBuiltinModule === 'function' ? process.getBuiltinModule('node:fs') : null;
}

// Older Node versions have only the import: its name is a variable and the comments tell
// webpack and vite to leave it alone, so that no bundler tries to resolve it for a browser.
const nodeFsPromises = 'node:fs/promises';
async function readNodeFile(url) {
  const fs = nodeFs();
  if (fs !== null) return fs.readFileSync(url);
  const { readFile } = await import(/* webpackIgnore: true */ /* @vite-ignore */ nodeFsPromises);
  return readFile(url);
}

async function compileFrom(source) {
  if (source instanceof WebAssembly.Module) return source;
  if (source instanceof ArrayBuffer || ArrayBuffer.isView(source))
    return WebAssembly.compile(/** @type {BufferSource} */ (source));
  if (typeof Response === 'function' && source instanceof Response) {
    if (!source.ok)
      throw new Error(`xyz2geo: ${source.url || 'xyz2geo-geodesy.wasm'}: ${source.status} ${source.statusText}`);
    return WebAssembly.compile(await source.arrayBuffer());
  }
  if (source !== undefined && typeof source !== 'string' && !(source instanceof URL))
    throw new TypeError(sourceMessage('init'));
  const url = source === undefined ? geodesyWasmUrl : new URL(source, geodesyWasmUrl);
  if (url.protocol === 'file:' && isNode()) {
    let bytes;
    try {
      bytes = await readNodeFile(url);
    } catch (error) {
      throw Object.assign(new Error(`xyz2geo: cannot read ${url}: ${error.message}`, { cause: error }),
                          { code: error.code });
    }
    return WebAssembly.compile(bytes);
  }
  let response;
  try {
    response = await fetch(url);
  } catch (error) {
    throw new Error(`xyz2geo: cannot fetch ${url}: ${error.message}`, { cause: error });
  }
  if (!response.ok) throw new Error(`xyz2geo: ${url}: ${response.status} ${response.statusText}`);
  return WebAssembly.compile(await response.arrayBuffer());
}

// Loads the module, once: from source when given (a WebAssembly.Module, its bytes, a
// URL or a Response), otherwise from xyz2geo-geodesy.wasm beside this file. Every
// function below may be called synchronously once the Promise has resolved.
/** @type {typeof import('./index.js').init} */
export function init(source) {
  if (wasm !== null) return Promise.resolve();
  if (loading === null) {
    loading = compileFrom(source).then(start);
    loading.catch(() => {
      loading = null;
    });
  }
  return loading;
}

// Loads the module synchronously: from source when given (a WebAssembly.Module or its
// bytes), otherwise, in Node, from xyz2geo-geodesy.wasm beside this file.
/** @type {typeof import('./index.js').initSync} */
export function initSync(source) {
  if (wasm !== null) return;
  if (source === undefined) {
    if (!isNode())
      throw new Error('xyz2geo: initSync() reads xyz2geo-geodesy.wasm itself only in Node; ' +
                      'here use await init(), or pass the module or its bytes: initSync(source)');
    const fs = nodeFs();
    if (fs === null)
      throw new Error('xyz2geo: initSync() reads xyz2geo-geodesy.wasm itself only in Node 20.16, ' +
                      '22.3 or later; pass its bytes: initSync(readFileSync(geodesyWasmUrl))');
    source = fs.readFileSync(geodesyWasmUrl);
  } else if (!(source instanceof WebAssembly.Module || source instanceof ArrayBuffer ||
               ArrayBuffer.isView(source))) {
    throw new TypeError(sourceMessage('initSync'));
  }
  start(source instanceof WebAssembly.Module ? source : new WebAssembly.Module(source));
}

function loaded(name) {
  if (wasm === null)
    throw new Error(`xyz2geo: ${name}() needs the module loaded first: await init() ` +
                    '(or initSync() in Node)');
}

function numbers(name, a, b, c) {
  if (typeof a !== 'number' || typeof b !== 'number' || typeof c !== 'number')
    throw new TypeError(`xyz2geo: ${name}() takes numbers`);
}

// Ellipsoids are made by the module only, so that each is one that the header would
// make: the constructor refuses any caller but this file.
const making = Symbol('xyz2geo.ellipsoid');
const grs80Flag = Symbol('xyz2geo.grs80');
let grs80Ellipsoid = null;

export class Ellipsoid {
  /**
   * @param {symbol} token `making`, which only this file has
   * @param {number} grs80 1 for the program's GRS 80, otherwise 0
   * @param {number} a semi-major axis, metres
   * @param {number} f flattening
   * @param {number} e2 first eccentricity squared
   * @param {number} b semi-minor axis, metres
   */
  constructor(token, grs80, a, f, e2, b) {
    if (token !== making)
      throw new TypeError('xyz2geo: an Ellipsoid comes from Ellipsoid.grs80(), ' +
                          'Ellipsoid.fromFlattening(aM, f) or Ellipsoid.fromInverseFlattening(aM, rf)');
    this.semiMajorAxisM = a;
    this.semiMinorAxisM = b;
    this.flattening = f;
    this.eccentricitySquared = e2;
    Object.defineProperty(this, grs80Flag, { value: grs80 });
    Object.freeze(this);
  }

  // GRS 80 as the program uses it: a = 6378137 m, e2 the decimal 0.0066943800229.
  static grs80() {
    loaded('Ellipsoid.grs80');
    return grs80Ellipsoid;
  }

  // The ellipsoid of semi-major axis aM (metres) and flattening f, or null where the
  // header refuses them (aM not positive and finite, f outside [0, 1), e2 rounding to 1).
  static fromFlattening(aM, f) {
    return made('Ellipsoid.fromFlattening', 0, aM, f);
  }

  // The ellipsoid of semi-major axis aM (metres) and inverse flattening rf (0 for a
  // sphere), or null where the header refuses them (rf neither 0 nor finite above 1).
  static fromInverseFlattening(aM, rf) {
    return made('Ellipsoid.fromInverseFlattening', 1, aM, rf);
  }
}

function made(name, inverse, aM, x) {
  loaded(name);
  if (typeof aM !== 'number' || typeof x !== 'number') throw new TypeError(`xyz2geo: ${name}() takes numbers`);
  if (wasm.xyz2geo_ellipsoid(0, inverse, aM, x) === 0) return null;
  views();
  return new Ellipsoid(making, 0, values[0], values[1], values[2], values[3]);
}

// The ellipsoid argument of a function: GRS 80 when left out.
function ellipsoidOf(name, e) {
  if (e === undefined) return grs80Ellipsoid;
  if (!(e instanceof Ellipsoid))
    throw new TypeError(`xyz2geo: the ellipsoid of ${name}() is an Ellipsoid (Ellipsoid.grs80(), ` +
                        'Ellipsoid.fromFlattening(), Ellipsoid.fromInverseFlattening()) or left out');
  return e;
}

// The outcome in words, as the header's describe gives it: a name of outcomeNames or
// its value in a batch's outcomes.
/** @type {typeof import('./index.js').describe} */
export function describe(outcome) {
  loaded('describe');
  const code = typeof outcome === 'number' ? outcome : outcomeCode.get(outcome);
  return code !== undefined && Number.isInteger(code) && code >= 0 && code < outcomeNames.length
    ? descriptions[code] : descriptions[outcomeNames.length];
}

// Earth-centred xM, yM, zM (metres) to latitude and longitude (degrees and radians) and
// height (metres) on the ellipsoid, GRS 80 when left out. The position is there only
// when the outcome is 'converged'; otherwise it is null and the outcome says why.
/** @type {typeof import('./index.js').toGeodetic} */
export function toGeodetic(xM, yM, zM, ellipsoid) {
  loaded('toGeodetic');
  numbers('toGeodetic', xM, yM, zM);
  const e = ellipsoidOf('toGeodetic', ellipsoid);
  const code = wasm.xyz2geo_to_geodetic(e[grs80Flag], e.semiMajorAxisM, e.flattening, xM, yM, zM);
  // Every code but 0 is an outcome without a position.
  if (code !== 0) {
    const outcome = /** @type {Exclude<Outcome, 'converged'>} */ (outcomeNames[code]);
    return { outcome, description: descriptions[code], position: null };
  }
  views();
  return {
    outcome: 'converged',
    description: descriptions[0],
    position: {
      latitudeRad: values[0],
      longitudeRad: values[1],
      latitudeDeg: values[2],
      longitudeDeg: values[3],
      heightM: values[4],
    },
  };
}

// A Float64Array of whole triples, or a TypeError naming the argument.
function triples(name, what, array) {
  if (!(array instanceof Float64Array))
    throw new TypeError(`xyz2geo: ${name}() takes the ${what} as a Float64Array`);
  if (array.length % 3 !== 0)
    throw new RangeError(`xyz2geo: ${name}(): the length of the ${what} (${array.length}) ` +
                         'is not a multiple of 3');
  return array.length / 3;
}

// The caller's output array, or a new one of `length` elements; `type` is its class.
function outputArray(name, what, type, given, length, input) {
  if (given === undefined) return new type(length);
  if (!(given instanceof type))
    throw new TypeError(`xyz2geo: ${name}() takes the ${what} as a ${type.name}`);
  if (given.length < length)
    throw new RangeError(`xyz2geo: ${name}(): the ${what} holds ${given.length} elements, ` +
                         `${length} are needed`);
  // The input is read a piece at a time, so the output may be the input itself but may
  // not overlap it otherwise.
  if (given.buffer === input.buffer && given.byteOffset !== input.byteOffset &&
      given.byteOffset < input.byteOffset + input.byteLength &&
      input.byteOffset < given.byteOffset + given.byteLength)
    throw new RangeError(`xyz2geo: ${name}(): the ${what} overlaps the input without being it`);
  return given;
}

// toGeodetic on every point of xyzM (x, y, z, x, y, z, ... in metres): latitudeDeg,
// longitudeDeg and heightM of each point in out (NaN for a point that did not converge)
// and its outcome's value in outcomes (see outcomeNames). out and outcomes are made when
// left out; given, they are written from their start and returned, so that a loop over
// batches allocates no array. out may be xyzM itself. notConverged counts the points
// whose outcome is not 'converged'.
/** @type {typeof import('./index.js').toGeodeticBatch} */
export function toGeodeticBatch(xyzM, out, outcomes, ellipsoid) {
  loaded('toGeodeticBatch');
  const name = 'toGeodeticBatch';
  const n = triples(name, 'coordinates', xyzM);
  const e = ellipsoidOf(name, ellipsoid);
  const positions = outputArray(name, 'output', Float64Array, out, 3 * n, xyzM);
  const codes = outputArray(name, 'outcomes', Uint8Array, outcomes, n, xyzM);
  const grs80 = e[grs80Flag];
  const a = e.semiMajorAxisM;
  const f = e.flattening;
  let notConverged = 0;
  for (let start = 0; start < n; start += batchPoints) {
    const count = Math.min(batchPoints, n - start);
    views();
    batchIn.set(xyzM.subarray(3 * start, 3 * (start + count)));
    notConverged += wasm.xyz2geo_to_geodetic_batch(grs80, a, f, count);
    views();
    positions.set(count === batchPoints ? batchOut : batchOut.subarray(0, 3 * count), 3 * start);
    codes.set(count === batchPoints ? batchOutcomes : batchOutcomes.subarray(0, count), start);
  }
  return { out: positions, outcomes: codes, notConverged };
}

function cartesian(name, degrees, latitude, longitude, heightM, ellipsoid) {
  loaded(name);
  numbers(name, latitude, longitude, heightM);
  const e = ellipsoidOf(name, ellipsoid);
  wasm.xyz2geo_to_cartesian(e[grs80Flag], e.semiMajorAxisM, e.flattening, degrees, latitude, longitude,
                            heightM);
  views();
  return { xM: values[0], yM: values[1], zM: values[2] };
}

// Latitude and longitude (degrees) and height (metres) to Earth-centred x, y, z
// (metres), in closed form.
/** @type {typeof import('./index.js').toCartesianDeg} */
export function toCartesianDeg(latitudeDeg, longitudeDeg, heightM, ellipsoid) {
  return cartesian('toCartesianDeg', 1, latitudeDeg, longitudeDeg, heightM, ellipsoid);
}

// As toCartesianDeg, with latitude and longitude in radians.
/** @type {typeof import('./index.js').toCartesianRad} */
export function toCartesianRad(latitudeRad, longitudeRad, heightM, ellipsoid) {
  return cartesian('toCartesianRad', 0, latitudeRad, longitudeRad, heightM, ellipsoid);
}

function cartesianBatch(name, degrees, points, out, ellipsoid) {
  loaded(name);
  const n = triples(name, 'positions', points);
  const e = ellipsoidOf(name, ellipsoid);
  const xyz = outputArray(name, 'output', Float64Array, out, 3 * n, points);
  for (let start = 0; start < n; start += batchPoints) {
    const count = Math.min(batchPoints, n - start);
    views();
    batchIn.set(points.subarray(3 * start, 3 * (start + count)));
    wasm.xyz2geo_to_cartesian_batch(e[grs80Flag], e.semiMajorAxisM, e.flattening, degrees, count);
    views();
    xyz.set(count === batchPoints ? batchOut : batchOut.subarray(0, 3 * count), 3 * start);
  }
  return xyz;
}

// toCartesianDeg on every point of latLonHeight (latitudeDeg, longitudeDeg, heightM,
// ...): x, y, z of each in out, made when left out, which may be latLonHeight itself.
/** @type {typeof import('./index.js').toCartesianDegBatch} */
export function toCartesianDegBatch(latLonHeight, out, ellipsoid) {
  return cartesianBatch('toCartesianDegBatch', 1, latLonHeight, out, ellipsoid);
}

// As toCartesianDegBatch, with latitude and longitude in radians.
/** @type {typeof import('./index.js').toCartesianRadBatch} */
export function toCartesianRadBatch(latLonHeight, out, ellipsoid) {
  return cartesianBatch('toCartesianRadBatch', 0, latLonHeight, out, ellipsoid);
}

// An angle (radians) as the program splits it: sign (+1 or -1), degrees, minutes and
// seconds of its magnitude; null for an angle that is not finite.
/** @type {typeof import('./index.js').splitAngle} */
export function splitAngle(angleRad) {
  loaded('splitAngle');
  if (typeof angleRad !== 'number') throw new TypeError('xyz2geo: splitAngle() takes a number');
  if (wasm.xyz2geo_split_angle(angleRad) === 0) return null;
  views();
  return { sign: values[0], degrees: values[1], minutes: values[2], seconds: values[3] };
}

// Seconds in the program's unit of 0.00001 arc-second, rounded with halves away from
// zero; null where no 64-bit integer holds the count. Every count is exact as a number.
/** @type {typeof import('./index.js').secondsCount} */
export function secondsCount(seconds) {
  loaded('secondsCount');
  if (typeof seconds !== 'number') throw new TypeError('xyz2geo: secondsCount() takes a number');
  const count = wasm.xyz2geo_seconds_count(seconds);
  return count === count ? count : null;
}

// A height (metres) in whole millimetres as the program writes it, rounded with halves
// away from zero; null where no 64-bit integer holds it.
/** @type {typeof import('./index.js').heightMm} */
export function heightMm(heightM) {
  loaded('heightMm');
  if (typeof heightM !== 'number') throw new TypeError('xyz2geo: heightMm() takes a number');
  const mm = wasm.xyz2geo_height_mm(heightM);
  return mm === mm ? mm : null;
}
