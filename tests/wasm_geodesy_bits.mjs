// The geodesy functions of the package's module (js/geodesy.js) against the native
// library, bit for bit: each call is written for tests/geodesy_bits, a native program
// over <xyz2geo/geodesy.hpp>, and the module's results are printed in the same form.
//   node wasm_geodesy_bits.mjs MODULE NATIVE_PROGRAM KNIFE_EDGE_LISTING
// with MODULE the build's xyz2geo-geodesy.wasm.
// The cases: the knife-edge listing's points, 10^6 random points near the surface, the
// polar axis, the centre, NaN and infinities, and ellipsoids at the ends of their range,
// through every function, single and batch.
// SPDX-License-Identifier: MIT
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';

import {
  Ellipsoid, heightMm, initSync, outcomeNames, secondsCount, splitAngle, toCartesianDeg,
  toCartesianDegBatch, toCartesianRad, toCartesianRadBatch, toGeodetic, toGeodeticBatch,
} from '../js/geodesy.js';
import { randomSource, surfacePoints } from './surface_points.mjs';

const [module, native, knifeListing] = process.argv.slice(2);
for (const [what, path] of [['native program', native], ['knife-edge listing', knifeListing]]) {
  if (!existsSync(path)) {
    console.log(`Skipped, since there is no ${what} ${path}; cmake --workflow --preset test makes it`);
    process.exit(0);
  }
}
initSync(readFileSync(module));

const word = new Float64Array(1);
const halves = new Uint32Array(word.buffer);
function hex(v) {
  word[0] = v;
  return halves[1].toString(16).padStart(8, '0') + halves[0].toString(16).padStart(8, '0');
}

// Each case: the native program's line and a function that gives the module's answer
// in the native program's form.
const calls = [];
const answers = [];
function call(line, answer) {
  calls.push(line);
  answers.push(answer);
}

// The ellipsoids: [kind, a, x, the module's ellipsoid or null]; kind as the native
// program's.
const ellipsoidCases = [];
const flattenings = [
  [6378137, 1 / 298.257222101], [6378137, 0], [6378137, -0], [1, 0.5], [5e-324, 0.5],
  [1.7976931348623157e308, 0.003], [6378137, 1 - 2 ** -53], [6378137, 1 - 1e-8],
  [6378137, 1 - 1.1e-8], [6378137, 2 ** -1074], [0, 0.003], [-0, 0.003], [-1, 0.003],
  [NaN, 0.003], [Infinity, 0.003], [6378137, -(2 ** -1074)], [6378137, 1], [6378137, NaN],
  [6378137, Infinity], [6378137, -Infinity],
];
for (const [a, f] of flattenings) ellipsoidCases.push([0, a, f, Ellipsoid.fromFlattening(a, f)]);
const inverses = [
  [6377397.155, 299.1528128], [6378137, 0], [6378137, -0], [6378137, 1], [6378137, 1 + 2 ** -52],
  [6378137, 1.00000001], [6378137, 1.0000001], [6378137, 1e308], [6378137, Infinity],
  [6378137, NaN], [6378137, -5], [6378137, 0.5], [0, 298], [Infinity, 298],
];
for (const [a, rf] of inverses) ellipsoidCases.push([1, a, rf, Ellipsoid.fromInverseFlattening(a, rf)]);
ellipsoidCases.push([2, 0, 0, Ellipsoid.grs80()]);

const ellipsoidLine = (e) => e === null ? 'none'
  : `e ${hex(e.semiMajorAxisM)} ${hex(e.flattening)} ${hex(e.eccentricitySquared)} ${hex(e.semiMinorAxisM)}`;
for (const [kind, a, x, e] of ellipsoidCases) call(`e ${kind} ${hex(a)} ${hex(x)}`, () => ellipsoidLine(e));

// The ellipsoids that exist, as the native program names them for g and c.
const made = ellipsoidCases.filter(([, , , e]) => e !== null).map(([kind, , , e]) =>
  [kind === 2 ? `2 ${hex(0)} ${hex(0)}` : `0 ${hex(e.semiMajorAxisM)} ${hex(e.flattening)}`,
   kind === 2 ? undefined : e]);
const grs80 = made[made.length - 1];

function geodeticLine(r) {
  const code = outcomeNames.indexOf(r.outcome);
  const p = r.position;
  return p === null ? String(code)
    : `${code} ${hex(p.latitudeRad)} ${hex(p.longitudeRad)} ${hex(p.latitudeDeg)} ${hex(p.longitudeDeg)} ${hex(p.heightM)}`;
}
// A count in decimal, every digit of it (String() would give the shortest form).
const integer = (n) => (n === null ? 'none' : BigInt(n).toString());
const cartesianLine = (c) => `c ${hex(c.xM)} ${hex(c.yM)} ${hex(c.zM)}`;

// Every point of the single calls, by ellipsoid, for the batch form below.
const geodeticPoints = new Map();
function geodetic([name, e], x, y, z) {
  call(`g ${name} ${hex(x)} ${hex(y)} ${hex(z)}`, () => geodeticLine(toGeodetic(x, y, z, e)));
  if (!geodeticPoints.has(name)) geodeticPoints.set(name, [e, []]);
  geodeticPoints.get(name)[1].push(x, y, z);
}
function cartesian([name, e], degrees, p, q, h) {
  call(`c ${name} ${degrees} ${hex(p)} ${hex(q)} ${hex(h)}`,
       () => cartesianLine((degrees ? toCartesianDeg : toCartesianRad)(p, q, h, e)));
}
function fields(position) {
  for (const angle of [position.latitudeRad, position.longitudeRad]) angleCase(angle);
  call(`m ${hex(position.heightM)}`, () => integer(heightMm(position.heightM)));
}
function angleCase(angle) {
  call(`s ${hex(angle)}`, () => {
    const d = splitAngle(angle);
    return d === null ? 'none' : `${d.sign} ${d.degrees} ${d.minutes} ${hex(d.seconds)}`;
  });
  const d = splitAngle(angle);
  if (d !== null) call(`n ${hex(d.seconds)}`, () => integer(secondsCount(d.seconds)));
}

// The knife-edge points, whose digits hang on the last bit of a function: the position,
// its fields, and the way back in both units.
const knife = readFileSync(knifeListing, 'latin1').split('\n')
  .filter((line) => line !== '' && !line.includes('adjusted point'))
  .map((line) => line.trim().split(/\s+/).map(Number));
for (const [x, y, z] of knife) {
  geodetic(grs80, x, y, z);
  const r = toGeodetic(x, y, z);
  if (r.position === null) continue;
  fields(r.position);
  cartesian(grs80, 1, r.position.latitudeDeg, r.position.longitudeDeg, r.position.heightM);
  cartesian(grs80, 0, r.position.latitudeRad, r.position.longitudeRad, r.position.heightM);
}

// Random points near the surface, then random latitudes, longitudes and heights from the
// same generator.
const random = randomSource();
const points = 1000000;
const xyz = surfacePoints(random, points);
for (let i = 0; i < points; ++i) geodetic(grs80, xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
for (let i = 0; i < points; i += 10) {
  const lat = 180 * random() - 90;
  const lon = 360 * random() - 180;
  const h = 20000 * random() - 10000;
  cartesian(grs80, 1, lat, lon, h);
  cartesian(grs80, 0, lat / 57.29577951308232, lon / 57.29577951308232, h);
}

// The polar axis, the centre, NaN, infinities and the ends of the double range, on every
// ellipsoid; the degenerate ellipsoids also on a thousand of the random points, scaled
// by their axis.
const special = [0, -0, 5e-324, -5e-324, 1e-300, 1, -1, 6356752.314140356, -6356752.314140356,
                 1e10, 1.3e154, 1.4e154, 1e300, -1e300, 1.7976931348623157e308, NaN, Infinity,
                 -Infinity];
for (const e of made) {
  for (const z of special) {
    geodetic(e, 0, 0, z);
    geodetic(e, -0, 0, z);
    geodetic(e, 5e-324, 0, z);
    geodetic(e, 6378137, 0, z);
    geodetic(e, z, 0, 0);
    geodetic(e, 0, z, 0);
    geodetic(e, z, z, z);
    geodetic(e, 4075539.506, z, 4801629.450);
  }
  geodetic(e, 10000, 0, 10000);
  const a = e[1] === undefined ? 6378137 : e[1].semiMajorAxisM;
  for (let i = 0; i < 1000; ++i) {
    const s = a / 6378137;
    geodetic(e, xyz[3 * i] * s, xyz[3 * i + 1] * s, xyz[3 * i + 2] * s);
    cartesian(e, 1, 180 * random() - 90, 360 * random() - 180, a * (random() - 0.5) * 1e-3);
  }
  for (const v of special) {
    cartesian(e, 1, v, 45, 100);
    cartesian(e, 0, 0.5, v, 100);
    cartesian(e, 1, 45, 45, v);
  }
}
for (const angle of [0, -0, Math.PI, -Math.PI, Math.PI / 2, 3 * Math.PI, -3 * Math.PI,
                     3.0000000000000004 * Math.PI, 1e300, -1e300, 5e-324, 2 ** 63, NaN,
                     Infinity, -Infinity, 1e-12, -1e-12])
  angleCase(angle);
for (const v of [0, -0, 59.999995, 59.99999499999999, 0.000005, -0.000005, 92233720368547.75,
                 92233720368547.77, -92233720368547.77, 1e300, NaN, Infinity, -Infinity]) {
  call(`n ${hex(v)}`, () => integer(secondsCount(v)));
  call(`m ${hex(v)}`, () => integer(heightMm(v)));
}

// The native program's lines, in pieces that keep its output small.
const expected = [];
const piece = 200000;
for (let from = 0; from < calls.length; from += piece) {
  const run = spawnSync(native, { input: calls.slice(from, from + piece).join('\n') + '\n',
                                  maxBuffer: 1 << 30, encoding: 'latin1' });
  if (run.status !== 0) throw new Error(`${native} ended with ${run.status}: ${run.stderr}`);
  for (const line of run.stdout.split('\n').slice(0, -1)) expected.push(line);
}
if (expected.length !== calls.length)
  throw new Error(`${native} answered ${expected.length} of ${calls.length} calls`);

const mismatches = [];
for (let i = 0; i < calls.length; ++i) {
  const got = answers[i]();
  if (got !== expected[i]) mismatches.push(`${calls[i]}\n  native ${expected[i]}\n  module ${got}`);
}

// The batch forms give the single calls' results, in arrays made or given, in place too.
const out = new Float64Array(3 * points);
const outcomes = new Uint8Array(points).fill(99);
const batch = toGeodeticBatch(xyz, out, outcomes);
if (batch.out !== out || batch.outcomes !== outcomes) mismatches.push('toGeodeticBatch: not the given arrays');
let notConverged = 0;
for (let i = 0; i < points; ++i) {
  const r = toGeodetic(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
  const want = r.position === null ? [NaN, NaN, NaN]
    : [r.position.latitudeDeg, r.position.longitudeDeg, r.position.heightM];
  if (r.position === null) ++notConverged;
  const got = [out[3 * i], out[3 * i + 1], out[3 * i + 2]];
  if (outcomeNames[outcomes[i]] !== r.outcome || want.some((v, k) => hex(v) !== hex(got[k])))
    mismatches.push(`toGeodeticBatch, point ${i}: ${got.map(hex)} ${outcomes[i]}, single ${want.map(hex)} ${r.outcome}`);
}
if (batch.notConverged !== notConverged)
  mismatches.push(`toGeodeticBatch: notConverged ${batch.notConverged}, single calls ${notConverged}`);
const made3 = toGeodeticBatch(xyz.subarray(0, 3 * 4099));
const inPlace = xyz.slice(0, 3 * 4099);
toGeodeticBatch(inPlace, inPlace);
for (const [name, got] of [['made', made3.out], ['in place', inPlace]])
  for (let k = 0; k < got.length; ++k)
    if (hex(got[k]) !== hex(out[k])) {
      mismatches.push(`toGeodeticBatch ${name}: element ${k}`);
      break;
    }
// The module converts neighbouring points side by side: every point of the single calls
// (knife edges, faults, poles, the degenerate ellipsoids), from four first points, so
// that each takes every place beside the others.
for (const [name, [e, list]] of geodeticPoints) {
  const all = Float64Array.from(list);
  for (let first = 0; first < 4; ++first) {
    const part = all.subarray(3 * first);
    const got = toGeodeticBatch(part, undefined, undefined, e);
    for (let i = 0; i < got.outcomes.length; ++i) {
      const r = toGeodetic(part[3 * i], part[3 * i + 1], part[3 * i + 2], e);
      const want = r.position === null ? [NaN, NaN, NaN]
        : [r.position.latitudeDeg, r.position.longitudeDeg, r.position.heightM];
      if (outcomeNames[got.outcomes[i]] !== r.outcome || want.some((v, k) => hex(v) !== hex(got.out[3 * i + k]))) {
        mismatches.push(`toGeodeticBatch on ${name}, from point ${first}, point ${i}: ` +
                        `${[0, 1, 2].map((k) => hex(got.out[3 * i + k]))} ${got.outcomes[i]}, ` +
                        `single ${want.map(hex)} ${r.outcome}`);
        break;
      }
    }
  }
}
const llh = new Float64Array(3 * 5000);
for (let k = 0; k < llh.length; k += 3) llh.set([180 * random() - 90, 360 * random() - 180, 9000 * random()], k);
for (const [name, single, batchForm, scale] of [['toCartesianDegBatch', toCartesianDeg, toCartesianDegBatch, 1],
                                                  ['toCartesianRadBatch', toCartesianRad, toCartesianRadBatch, 1 / 57.29577951308232]]) {
  const points3 = llh.map((v, k) => (k % 3 === 2 ? v : v * scale));
  const got = batchForm(points3);
  for (let k = 0; k < got.length; k += 3) {
    const c = single(points3[k], points3[k + 1], points3[k + 2]);
    if (hex(c.xM) !== hex(got[k]) || hex(c.yM) !== hex(got[k + 1]) || hex(c.zM) !== hex(got[k + 2])) {
      mismatches.push(`${name}: point ${k / 3}`);
      break;
    }
  }
}

if (mismatches.length > 0) {
  console.log(`${mismatches.length} differences in ${calls.length} calls and the batch forms; the first ones:`);
  console.log(mismatches.slice(0, 20).join('\n'));
  process.exit(1);
}
console.log(`${calls.length} calls give the native bits (${knife.length} knife-edge points, ` +
            `${points} random points), and the batch forms the single calls' bits`);
