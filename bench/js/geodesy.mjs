// The package's geodesy functions against proj4 and geodesy, on the same 10^6 points near
// the surface in one Node process: every form three times, side by side, in an order
// that rotates from round to round, after one pass of each to warm up; medians.
//   (cd bench/js && npm ci) && node bench/js/geodesy.mjs [xyz2geo-geodesy.wasm]
// The module is the WebAssembly build's (build/wasm/xyz2geo-geodesy.wasm by default).
// SPDX-License-Identifier: MIT
import { readFileSync } from 'node:fs';
import { cpus } from 'node:os';

import proj4 from 'proj4';
import { Cartesian as CartesianDatum, datums } from 'geodesy/latlon-ellipsoidal-datum.js';
import { Cartesian } from 'geodesy/latlon-ellipsoidal.js';

import { initSync, secondsCount, toGeodetic, toGeodeticBatch } from '../../js/geodesy.js';
import { randomSource, surfacePoints } from '../../tests/surface_points.mjs';

const wasm = process.argv[2] ?? new URL('../../build/wasm/xyz2geo-geodesy.wasm', import.meta.url);
initSync(readFileSync(wasm));

const points = Number(process.env.POINTS ?? 1000000);
const rounds = 3;

// The points of the test against the native library.
const xyz = surfacePoints(randomSource(), points);

// Each form converts every point and returns a sum of the latitudes, so that no work
// can be left out.
const out = new Float64Array(3 * points);
const outcomes = new Uint8Array(points);
const toLongLat = proj4('+proj=geocent +ellps=GRS80 +units=m +no_defs', '+proj=longlat +ellps=GRS80 +no_defs');
const forms = {
  'toGeodeticBatch': () => {
    toGeodeticBatch(xyz, out, outcomes);
    let sum = 0;
    for (let i = 0; i < out.length; i += 3) sum += out[i];
    return sum;
  },
  'toGeodetic': () => {
    let sum = 0;
    for (let i = 0; i < xyz.length; i += 3) sum += toGeodetic(xyz[i], xyz[i + 1], xyz[i + 2]).position.latitudeDeg;
    return sum;
  },
  'proj4 forward': () => {
    let sum = 0;
    for (let i = 0; i < xyz.length; i += 3) sum += toLongLat.forward([xyz[i], xyz[i + 1], xyz[i + 2]])[1];
    return sum;
  },
  'geodesy toLatLon (datum)': () => {
    let sum = 0;
    for (let i = 0; i < xyz.length; i += 3)
      sum += new CartesianDatum(xyz[i], xyz[i + 1], xyz[i + 2], datums.WGS84).toLatLon().lat;
    return sum;
  },
  'geodesy toLatLon (ellipsoid)': () => {
    let sum = 0;
    for (let i = 0; i < xyz.length; i += 3) sum += new Cartesian(xyz[i], xyz[i + 1], xyz[i + 2]).toLatLon().lat;
    return sum;
  },
  // The cost of a call into the module and back, with the least work inside.
  'secondsCount (a call)': () => {
    let sum = 0;
    for (let i = 0; i < xyz.length; i += 3) sum += secondsCount(xyz[i]);
    return sum;
  },
};

const names = Object.keys(forms);
const times = Object.fromEntries(names.map((name) => [name, []]));
let sink = 0;
for (const name of names) sink += forms[name]();
for (let round = 0; round < rounds; ++round) {
  for (let k = 0; k < names.length; ++k) {
    const name = names[(k + round) % names.length];
    const start = process.hrtime.bigint();
    sink += forms[name]();
    times[name].push(Number(process.hrtime.bigint() - start) / points);
  }
}

// How many steps the iteration takes on these points (each a square root and two
// divisions, one after the other): the loop of the conversion in the same doubles, counted (Math.sqrt rounds correctly, as
// the module's square root does).
let estimates = 0;
const e2 = 0.0066943800229;
const ae2 = e2 * 6378137;
for (let i = 0; i < xyz.length; i += 3) {
  const p = Math.sqrt(xyz[i + 1] * xyz[i + 1] + xyz[i] * xyz[i]);
  const z = xyz[i + 2];
  let t = z / ((1 - e2) * p);
  let previous;
  let n = 0;
  do {
    previous = t;
    t = z / (p - ae2 / Math.sqrt(previous * previous * (1 - e2) + 1));
    ++n;
  } while (Math.abs(t - previous) > 1e-14 && n < 11);
  estimates += n;
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
console.log(`${points} points near the surface, ${rounds} rounds; Node ${process.version}, ` +
            `${cpus()[0].model}, ${cpus().length} CPUs`);
console.log('ns per point          median   runs');
for (const name of names)
  console.log(`${name.padEnd(30)} ${median(times[name]).toFixed(1).padStart(6)}   ` +
              times[name].map((t) => t.toFixed(1)).join(' '));
const batch = median(times.toGeodeticBatch);
const single = median(times.toGeodetic);
const proj = median(times['proj4 forward']);
console.log(`batch / proj4 ${(batch / proj).toFixed(3)}, batch / geodesy (datum) ` +
            `${(batch / median(times['geodesy toLatLon (datum)'])).toFixed(3)}, ` +
            `batch / geodesy (ellipsoid) ${(batch / median(times['geodesy toLatLon (ellipsoid)'])).toFixed(3)}, ` +
            `single / proj4 ${(single / proj).toFixed(3)}`);
console.log(`steps of the iteration per point: ${(estimates / points).toFixed(3)}` +
            (Number.isFinite(sink) ? '' : ' (a sum is not finite)'));
