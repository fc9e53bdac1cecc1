// The geodesy functions at their edges: the load, the arguments they refuse, and the
// arrays of the batch forms. Their bits are compared with the native library's by
// tests/wasm_geodesy_bits.mjs.
// SPDX-License-Identifier: MIT
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import {
  Ellipsoid, describe, geodesyWasmUrl, heightMm, init, initSync, secondsCount, splitAngle,
  toCartesianDeg, toGeodetic, toGeodeticBatch,
} from '../index.js';

test('every function asks for the load first, and init() loads once', async () => {
  assert.throws(() => toGeodetic(1, 2, 3), { message: /toGeodetic\(\) needs the module loaded first: await init\(\)/ });
  assert.throws(() => Ellipsoid.grs80(), { message: /Ellipsoid.grs80\(\) needs the module/ });
  await assert.rejects(init(new URL('./nowhere.wasm', geodesyWasmUrl)),
                       { code: 'ENOENT', message: /^xyz2geo: cannot read file:.*\/nowhere\.wasm: / });
  await assert.rejects(init(42), { name: 'TypeError', message: /init\(\) takes a WebAssembly.Module/ });
  assert.throws(() => initSync('xyz2geo-geodesy.wasm'), { name: 'TypeError', message: /initSync\(\) takes/ });
  await assert.rejects(init(new Response('', { status: 404, statusText: 'Not Found' })),
                       { message: /xyz2geo: .*404 Not Found/ });
  assert.throws(() => initSync(new Uint8Array([0, 97, 115, 109])), WebAssembly.CompileError);
  await Promise.all([init(), init(readFileSync(geodesyWasmUrl))]);
  initSync();
  const grs80 = Ellipsoid.grs80();
  assert.equal(Ellipsoid.grs80(), grs80);
  assert.equal(grs80.eccentricitySquared, 0.0066943800229);
  assert.ok(Object.isFrozen(grs80));
});

test('the example point, its fields and the way back', async () => {
  await init();
  const r = toGeodetic(4075539.506, 931735.388, 4801629.450);
  assert.equal(r.outcome, 'converged');
  assert.equal(r.description, 'converged');
  assert.deepEqual(r.position, {
    latitudeRad: 0.8577422468084532, longitudeRad: 0.22475395740594614,
    latitudeDeg: 49.14501065219298, longitudeDeg: 12.877453188223786, heightM: 668.9643938140944,
  });
  assert.deepEqual(splitAngle(r.position.latitudeRad), { sign: 1, degrees: 49, minutes: 8, seconds: 42.03834789472694 });
  assert.equal(secondsCount(42.03834789472694), 4203835);
  assert.equal(heightMm(r.position.heightM), 668964);
  assert.deepEqual(toCartesianDeg(r.position.latitudeDeg, r.position.longitudeDeg, r.position.heightM),
                   { xM: 4075539.5059999987, yM: 931735.3879999998, zM: 4801629.45 });
});

test('a point without a position says why, and never gives a number for one', async () => {
  await init();
  const cases = [
    [[0, 0, 0], 'invalid_operation', 'invalid operation: 0/0, or a coordinate that is not a number'],
    [[NaN, 0, 1], 'invalid_operation', 'invalid operation: 0/0, or a coordinate that is not a number'],
    [[10000, 0, 10000], 'not_settled', 'not settled: the latitude still moved after 11 estimates'],
    [[Infinity, 0, 1], 'overflow', 'overflow: a value beyond the double range'],
    [[1e155, 0, 0], 'overflow', 'overflow: a value beyond the double range'],
  ];
  const xyz = new Float64Array(cases.flatMap(([point]) => point));
  const batch = toGeodeticBatch(xyz);
  cases.forEach(([point, outcome, text], i) => {
    assert.deepEqual(toGeodetic(...point), { outcome, description: text, position: null }, String(point));
    assert.equal(describe(outcome), text);
    assert.equal(describe(batch.outcomes[i]), text);
    assert.deepEqual([...batch.out.subarray(3 * i, 3 * i + 3)], [NaN, NaN, NaN]);
  });
  assert.equal(batch.notConverged, cases.length);
  assert.equal(describe('diverged'), 'unknown outcome');
  assert.equal(splitAngle(Infinity), null);
  assert.equal(secondsCount(NaN), null);
  assert.equal(heightMm(1e300), null);
});

test('ellipsoids: made by their functions only, refused where the header refuses them', async () => {
  await init();
  const bessel = Ellipsoid.fromInverseFlattening(6377397.155, 299.1528128);
  assert.equal(bessel.flattening, 1 / 299.1528128);
  assert.equal(Ellipsoid.fromInverseFlattening(6378137, 0).flattening, 0);
  for (const [a, f] of [[0, 0.003], [-1, 0.003], [NaN, 0], [Infinity, 0], [6378137, 1], [6378137, -0.1],
                        [6378137, 1 - 1e-9]])
    assert.equal(Ellipsoid.fromFlattening(a, f), null, `${a} ${f}`);
  for (const rf of [1, 0.5, -298, Infinity, NaN]) assert.equal(Ellipsoid.fromInverseFlattening(6378137, rf), null);
  assert.throws(() => new Ellipsoid(), { name: 'TypeError', message: /comes from Ellipsoid.grs80\(\)/ });
  const forged = { semiMajorAxisM: 1, semiMinorAxisM: 1, flattening: 0, eccentricitySquared: 0 };
  assert.throws(() => toGeodetic(1, 2, 3, forged), { name: 'TypeError', message: /is an Ellipsoid/ });
  assert.throws(() => toGeodetic(1, 2, 3, null), TypeError);
  const onBessel = toGeodetic(4075539.506, 931735.388, 4801629.450, bessel);
  assert.notEqual(onBessel.position.heightM, toGeodetic(4075539.506, 931735.388, 4801629.450).position.heightM);
});

test('arguments that are no numbers or arrays of whole points are refused', async () => {
  await init();
  assert.throws(() => toGeodetic('4075539.506', 931735.388, 4801629.450), { name: 'TypeError', message: /takes numbers/ });
  assert.throws(() => toGeodetic(1, 2), TypeError);
  assert.throws(() => Ellipsoid.fromFlattening('6378137', 0), TypeError);
  assert.throws(() => splitAngle(1n), TypeError);
  assert.throws(() => toGeodeticBatch([1, 2, 3]), { name: 'TypeError', message: /as a Float64Array/ });
  assert.throws(() => toGeodeticBatch(new Float64Array(4)), { name: 'RangeError', message: /\(4\) is not a multiple of 3/ });
  const xyz = new Float64Array(12);
  assert.throws(() => toGeodeticBatch(xyz, new Float64Array(9)), { name: 'RangeError', message: /holds 9 elements, 12 are needed/ });
  assert.throws(() => toGeodeticBatch(xyz, undefined, new Uint8Array(3)), RangeError);
  assert.throws(() => toGeodeticBatch(xyz, undefined, new Int8Array(4)), { name: 'TypeError', message: /as a Uint8Array/ });
  const shared = new Float64Array(24);
  assert.throws(() => toGeodeticBatch(shared.subarray(0, 12), shared.subarray(3, 15)),
                { name: 'RangeError', message: /overlaps the input without being it/ });
});

test('the batch writes the given arrays from their start and leaves the rest', async () => {
  await init();
  const xyz = new Float64Array([4075539.506, 931735.388, 4801629.450, 0, 0, 0]);
  const out = new Float64Array(9).fill(7);
  const outcomes = new Uint8Array(4).fill(9);
  const r = toGeodeticBatch(xyz, out, outcomes);
  assert.equal(r.out, out);
  assert.equal(r.outcomes, outcomes);
  assert.equal(r.notConverged, 1);
  assert.deepEqual([...out], [49.14501065219298, 12.877453188223786, 668.9643938140944, NaN, NaN, NaN, 7, 7, 7]);
  assert.deepEqual([...outcomes], [0, 2, 9, 9]);
  assert.deepEqual(toGeodeticBatch(new Float64Array(0)), { out: new Float64Array(0), outcomes: new Uint8Array(0), notConverged: 0 });
});
