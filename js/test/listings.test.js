// Long listings through convert: the knife-edge listing gives the native program's
// bytes, and a million markers the bytes every release has given.
// SPDX-License-Identifier: MIT
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, readFileSync } from 'node:fs';
import { test } from 'node:test';

import { convert } from '../index.js';
import { repository } from './fixtures.js';

// The knife-edge listing and the Linux program's output for it come from a native test
// build (its test math.knife.reference); the million markers from the generator of a
// native benchmark build (bench/gen).
const knifeEdges = process.env.XYZ2GEO_KNIFE_EDGES ?? `${repository}build/test/tests/math/knife`;
const generator = process.env.XYZ2GEO_GEN ?? `${repository}build/bench/bench/gen`;

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

test('the knife-edge listing gives the native program\'s bytes', async (t) => {
  if (!existsSync(`${knifeEdges}/program.out`)) {
    t.skip(`no knife-edge listing in ${knifeEdges}: cmake --workflow --preset test makes it`);
    return;
  }
  const result = await convert(readFileSync(`${knifeEdges}/knife-edges.in`));
  assert.equal(result.status, 0);
  assert.equal(result.stderr.length, 0);
  assert.ok(Buffer.from(result.stdout).equals(readFileSync(`${knifeEdges}/program.out`)),
            'the output differs from the native program\'s');
});

test('a million markers give the bytes of every release', async (t) => {
  if (!existsSync(generator)) {
    t.skip(`no listing generator at ${generator}: cmake --workflow --preset bench makes it`);
    return;
  }
  const listing = execFileSync(generator, ['1000000'], { maxBuffer: 1 << 30 });
  assert.equal(sha256(listing), '02b63d8e321386232bc7765733a8a50092add61f616ecfb1dd49cae46448bc46',
               'the generator made another listing');
  const result = await convert(listing);
  assert.equal(result.status, 0);
  assert.equal(result.stderr.length, 0);
  assert.equal(sha256(result.stdout), '0efd6e0bb3bfd2fb8144e0bce187e91c7072a00d4d9071d3935f6256bcf9e5f8');
});
