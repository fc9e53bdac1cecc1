// The golden fixtures through convert, through the streaming form and through the
// command: the native program's standard output, standard error and status.
// SPDX-License-Identifier: MIT
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';

import { convert, run } from '../index.js';
import { command, concat, fixtures, memoryInput } from './fixtures.js';

test('convert gives the native bytes and status of every fixture', async () => {
  for (const f of fixtures) {
    const result = await convert(f.input);
    assert.deepEqual(Buffer.from(result.stdout), f.stdout, `${f.name}: standard output`);
    assert.deepEqual(Buffer.from(result.stderr), f.stderr, `${f.name}: standard error`);
    assert.equal(result.status, f.status, `${f.name}: status`);
  }
});

test('the streaming form gives them too, with short reads', async () => {
  for (const f of fixtures) {
    for (const most of [1, 7, 4096]) {
      const out = [];
      const err = [];
      const status = await run({
        read: memoryInput(f.input, most),
        write: (fd, bytes) => (fd === 1 ? out : err).push(bytes.slice()),
      });
      assert.deepEqual(concat(out), f.stdout, `${f.name}, reads of ${most}: standard output`);
      assert.deepEqual(concat(err), f.stderr, `${f.name}, reads of ${most}: standard error`);
      assert.equal(status, f.status, `${f.name}, reads of ${most}: status`);
    }
  }
});

test('the command gives them on its standard streams, 666 as 154', () => {
  for (const f of fixtures) {
    const result = spawnSync(process.execPath, [command], { input: f.input });
    assert.deepEqual(result.stdout, f.stdout, `${f.name}: standard output`);
    assert.deepEqual(result.stderr, f.stderr, `${f.name}: standard error`);
    assert.equal(result.status, f.shellStatus, `${f.name}: status`);
  }
});
