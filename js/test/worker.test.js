// convert() on a worker thread and convertSync() on this one: the same bytes, timers
// that keep firing during a run, the input taken at the call or handed over, a Blob.
// SPDX-License-Identifier: MIT
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { convert, convertSync } from '../index.js';
import { fixtures } from './fixtures.js';

const example = fixtures.find((f) => f.name === 'listing');

// A listing of `markers` markers from the example's first record and a second point.
function listing(markers) {
  const record = ' adjusted point\n4075539.506 931735.388 4801629.450\n' +
                 '-2694045.0 -4293642.0 3857878.0\n';
  return new TextEncoder().encode(record.repeat(markers));
}

const same = (result, expected, name) => {
  assert.ok(Buffer.from(result.stdout).equals(Buffer.from(expected.stdout)), `${name}: standard output`);
  assert.deepEqual(Buffer.from(result.stderr), Buffer.from(expected.stderr), `${name}: standard error`);
  assert.equal(result.status, expected.status, `${name}: status`);
};

test('convertSync gives the native bytes and status of every fixture', () => {
  for (const f of fixtures) same(convertSync(f.input), f, f.name);
  assert.throws(() => convertSync('text'), { name: 'TypeError', message: /convertSync\(\) takes bytes/ });
});

test('a 1 ms timer keeps firing while convert() runs', async () => {
  const input = listing(60000);
  const expected = convertSync(input);
  await convert(example.input); // the module compiled, so that the wait below is the run's
  let ticks = 0;
  const timer = setInterval(() => { ticks += 1; }, 1);
  try {
    same(await convert(input), expected, 'the long listing');
  } finally {
    clearInterval(timer);
  }
  // On the calling thread the run would hold every tick until its end.
  assert.ok(ticks >= 10, `the timer fired ${ticks} times during the run`);
});

test('convert() takes the input as it is at the call, or hands its buffer over', async () => {
  const input = listing(2000);
  const expected = convertSync(input);

  const changed = input.slice();
  const pending = convert(changed);
  changed.fill(0x20);
  same(await pending, expected, 'changed after the call');

  const handed = input.slice();
  const handing = convert(handed, { transfer: true });
  assert.equal(handed.byteLength, 0, 'the buffer handed over is detached here');
  same(await handing, expected, 'handed over');

  // A view of part of a buffer, or a Buffer of Node's pool, shares it: it is copied.
  const padded = new Uint8Array(input.length + 8);
  padded.set(input, 8);
  const part = padded.subarray(8);
  same(await convert(part, { transfer: true }), expected, 'part of a buffer');
  assert.equal(part.byteLength, input.length, 'a view of part of a buffer stays');
  const pooled = Buffer.from(example.input);
  same(await convert(pooled, { transfer: true }), example, 'a Buffer');
  assert.equal(pooled.length, example.input.length);
});

test('convert() takes a Blob or a File, read through a ring smaller than it', async () => {
  const input = listing(45000);
  const expected = convertSync(input);
  assert.ok(input.length > 3 << 20);
  const parts = [input.subarray(0, 1000001), input.subarray(1000001, 2500000), input.subarray(2500000)];
  same(await convert(new Blob(parts)), expected, 'a Blob');
  same(await convert(new File([input], 'listing.in')), expected, 'a File');
  for (const f of fixtures.filter((fixture) => fixture.status !== 0))
    same(await convert(new Blob([f.input])), f, `${f.name} as a Blob`);
  same(await convert(new Blob([])), { stdout: [], stderr: [], status: 0 }, 'an empty Blob');
});

test('the input is refused at the call, before any run', async () => {
  await assert.rejects(convert('text'), { name: 'TypeError', message: /not a string/ });
  await assert.rejects(convert(new Uint8Array(4), { transfer: true }).then(() => convert(42)), TypeError);
});
