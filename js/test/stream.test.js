// stream(): the program as a transform stream of bytes on a worker thread, with Node's
// streams and the web's; its ends, its backpressure and where it is refused.
// SPDX-License-Identifier: MIT
import assert from 'node:assert/strict';
import { createReadStream, createWriteStream, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Duplex, Readable } from 'node:stream';
import { pipeline } from 'node:stream/promises';
import { after, test } from 'node:test';
import { setTimeout as delay } from 'node:timers/promises';

import { ConversionError, convertSync, stream } from '../index.js';
import { concat, fixtures, repository } from './fixtures.js';

const knifeEdges = process.env.XYZ2GEO_KNIFE_EDGES ?? `${repository}build/test/tests/math/knife`;
const work = mkdtempSync(join(tmpdir(), 'xyz2geo-stream-'));
after(() => rmSync(work, { recursive: true, force: true }));

// A web stream of bytes, `size` bytes a chunk.
function chunked(bytes, size) {
  let at = 0;
  return new ReadableStream({
    pull(controller) {
      if (at >= bytes.length) {
        controller.close();
        return;
      }
      controller.enqueue(bytes.slice(at, at + size));
      at += size;
    },
  });
}

// Reads a web stream to its end: its bytes, and the error it ended with, if any.
async function drained(readable) {
  const pieces = [];
  try {
    for await (const piece of readable) pieces.push(piece);
  } catch (error) {
    return { stdout: concat(pieces), error };
  }
  return { stdout: concat(pieces), error: null };
}

test('the knife-edge listing through stream() gives the native program\'s bytes', async (t) => {
  if (!existsSync(`${knifeEdges}/program.out`)) {
    t.skip(`no knife-edge listing in ${knifeEdges}: cmake --workflow --preset test makes it`);
    return;
  }
  // With Node's streams: a file through pipeline() to another.
  const output = join(work, 'knife-edges.out');
  await pipeline(createReadStream(`${knifeEdges}/knife-edges.in`), Duplex.fromWeb(stream()),
                 createWriteStream(output));
  assert.ok(readFileSync(output).equals(readFileSync(`${knifeEdges}/program.out`)),
            'the output differs from the native program\'s');
  // With the web's: a file's web stream through pipeThrough() to a consumer.
  const source = Readable.toWeb(createReadStream(`${knifeEdges}/knife-edges.in`));
  const { stdout, error } = await drained(source.pipeThrough(stream()));
  assert.equal(error, null);
  assert.ok(stdout.equals(readFileSync(`${knifeEdges}/program.out`)),
            'the output differs from the native program\'s');
});

test('every fixture through stream(), in chunks of any size, and how each run ended', async () => {
  for (const f of fixtures) {
    for (const size of [1, 7, 4096]) {
      const name = `${f.name}, chunks of ${size}`;
      const { stdout, error } = await drained(chunked(f.input, size).pipeThrough(stream()));
      // The output written before a stop or a failure report comes whole before the error.
      assert.deepEqual(stdout, f.stdout, `${name}: standard output`);
      if (f.status === 0) {
        assert.equal(error, null, name);
        continue;
      }
      assert.ok(error instanceof ConversionError, `${name}: ${error}`);
      assert.equal(error.status, f.status, `${name}: status`);
      assert.deepEqual(Buffer.from(error.stderr), f.stderr, `${name}: standard error`);
    }
  }
  const report = fixtures.find((f) => f.name === 'reader-f6103');
  const { error } = await drained(chunked(report.input, 4096).pipeThrough(stream()));
  assert.equal(error.message,
               'xyz2geo: the program ended with status 1: run-time error F6103: READ(CON): invalid REAL');
});

test('a consumer that stops reading makes the program wait, and then gets every byte', async () => {
  const record = ' adjusted point\n4075539.506 931735.388 4801629.450\n-2694045.0 -4293642.0 3857878.0\n';
  const input = new TextEncoder().encode(record.repeat(200000));
  const expected = convertSync(input).stdout;
  let taken = 0;
  let at = 0;
  const source = new ReadableStream({
    pull(controller) {
      if (at >= input.length) {
        controller.close();
        return;
      }
      const piece = input.slice(at, at + 65536);
      at += piece.length;
      taken = at;
      controller.enqueue(piece);
    },
  });
  const readable = source.pipeThrough(stream());
  // Nothing reads: the source is drawn on until the ring, the posted output and the
  // pipe's queues are full, and then no further.
  let before = -1;
  while (taken !== before) {
    before = taken;
    await delay(200);
  }
  assert.ok(taken < input.length / 4, `${taken} of ${input.length} bytes taken unread`);
  const { stdout, error } = await drained(readable);
  assert.equal(error, null);
  assert.ok(stdout.equals(Buffer.from(expected)), 'the output differs from convertSync\'s');
  assert.equal(taken, input.length);
});

test('a cancelled consumer is a pipe whose reader has gone; an aborted input a failed read', async () => {
  const f = fixtures.find((fixture) => fixture.name === 'listing');
  const cancelled = stream();
  await cancelled.readable.cancel();
  const writer = cancelled.writable.getWriter();
  await writer.write(f.input);
  await writer.close();

  const aborted = stream();
  const output = drained(aborted.readable);
  const input = aborted.writable.getWriter();
  await input.write(new TextEncoder().encode(' adjusted point\n1 2'));
  await input.abort(new Error('the source failed'));
  const { stdout, error } = await output;
  assert.equal(stdout.toString('latin1'), `adjusted point${' '.repeat(65)}\r\n`);
  assert.equal(error.status, 1);
  assert.equal(Buffer.from(error.stderr).toString('latin1'),
               '\r\nrun-time error F6500: READ(CON)\r\n- file not open for reading or file locked\r\n');

  const refused = stream();
  await assert.rejects(refused.writable.getWriter().write('text'),
                       { name: 'TypeError', message: /stream\(\) takes bytes, not a string/ });
});

test('where SharedArrayBuffer is not given, stream() says why', () => {
  globalThis.crossOriginIsolated = false;
  try {
    assert.throws(stream, { message: /cross-origin isolated/ });
  } finally {
    delete globalThis.crossOriginIsolated;
  }
});
