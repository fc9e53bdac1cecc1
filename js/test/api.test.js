// The package's functions at their edges: the inputs they take and refuse, and the
// failures of the streams as the program meets them.
// SPDX-License-Identifier: MIT
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';

import { convert, convertSync, run } from '../index.js';
import { concat, fixtures, memoryInput } from './fixtures.js';

const example = fixtures.find((f) => f.name === 'listing');

test('convert refuses what is not bytes, a string with the advice to encode it', async () => {
  await assert.rejects(convert(' adjusted point'), {
    name: 'TypeError',
    message: /not a string; encode it first/,
  });
  for (const input of [undefined, null, 42, [32, 97], { length: 0 }])
    await assert.rejects(convert(input), TypeError, String(input));
  for (const io of [undefined, null, {}, { read() { return 0; } }, { write() {} }])
    await assert.rejects(run(io), TypeError);
});

// The listing between two paddings that are listings of their own, so that a view read
// from the wrong place gives other records; at offsets that every view's element size
// divides.
test('convert takes an ArrayBuffer and any view, honouring its offset and length', async () => {
  const pad = Buffer.from(' adjusted point\n1 2 3\n4 5 6\n');
  const padLength = 32;
  const listing = Buffer.concat([example.input, Buffer.alloc(8 - (example.input.length % 8), 0x20)]);
  const padded = Buffer.concat([pad, Buffer.alloc(padLength - pad.length, 0x20), listing, pad]);
  const expected = (await convert(listing)).stdout;
  const shared = new SharedArrayBuffer(padded.length);
  new Uint8Array(shared).set(padded);
  const inputs = [
    new Uint8Array(padded.buffer, padded.byteOffset + padLength, listing.length),
    new DataView(padded.buffer, padded.byteOffset + padLength, listing.length),
    new Uint16Array(padded.buffer.slice(padded.byteOffset), padLength, listing.length / 2),
    new Float64Array(padded.buffer.slice(padded.byteOffset), padLength, listing.length / 8),
    padded.subarray(padLength, padLength + listing.length),
    padded.buffer.slice(padded.byteOffset + padLength, padded.byteOffset + padLength + listing.length),
    new Uint8Array(shared, padLength, listing.length),
    shared.slice(padLength, padLength + listing.length),
  ];
  assert.deepEqual(Buffer.from(expected), example.stdout);
  for (const input of inputs) {
    const result = await convert(input);
    assert.deepEqual(Buffer.from(result.stdout), example.stdout, input.constructor.name);
    assert.equal(result.status, 0);
  }
});

test('convert takes the input as it is when called', async () => {
  const input = Uint8Array.from(example.input);
  const conversion = convert(input);
  input.fill(0x20);
  const result = await conversion;
  assert.deepEqual(Buffer.from(result.stdout), example.stdout);
  assert.equal(result.status, 0);
});

test('convert says what to pass in place of a detached buffer, convertSync in place of a Blob', async () => {
  const detached = new ArrayBuffer(16);
  const views = [new Uint8Array(detached), new DataView(detached, 4), new Float64Array(detached, 8)];
  structuredClone(detached, { transfer: [detached] });
  for (const input of [detached, ...views])
    await assert.rejects(convert(input), {
      name: 'TypeError',
      message: 'xyz2geo: convert() was given a detached ArrayBuffer, one whose bytes have been ' +
               'transferred elsewhere (to a worker, say): pass the bytes before the transfer, ' +
               'or a copy of them',
    });
  assert.throws(() => convertSync(new Blob([example.input])), {
    name: 'TypeError',
    message: 'xyz2geo: convertSync() takes bytes, not a Blob or File: pass ' +
             'new Uint8Array(await blob.arrayBuffer()), or give it to convert()',
  });
});

// Every write of standard output from the second on fails with the code, as on a device
// that has filled up or a pipe whose reader has gone.
async function failingFromSecondWrite(code) {
  const out = [];
  const err = [];
  let records = 0;
  const status = await run({
    read: memoryInput(example.input),
    write(fd, bytes) {
      if (fd === 2) {
        err.push(bytes.slice());
      } else if (++records >= 2) {
        if (records > 10000) throw new Error('the same record written again without end');
        const error = new Error(`write: ${code}`);
        error.code = code;
        throw error;
      } else {
        out.push(bytes.slice());
      }
    },
  });
  return { out: concat(out), err: concat(err).toString('latin1'), status, records };
}

test('a failed write meets the program as on Linux', async () => {
  const full = '\r\nrun-time error F6422: WRITE(CON)\r\n- no space left on device\r\n';
  const refused = '\r\nrun-time error F6421: WRITE(CON)\r\n- file read-only or locked against writing\r\n';
  const rows = [
    { code: 'ENOSPC', err: full, status: 1 },
    { code: 'EDQUOT', err: full, status: 1 },
    { code: 'EFBIG', err: full, status: 1 },
    { code: 'EACCES', err: refused, status: 1 },
    { code: 'EPERM', err: refused, status: 1 },
  ];
  for (const row of rows) {
    const result = await failingFromSecondWrite(row.code);
    assert.equal(result.err, row.err, row.code);
    assert.equal(result.status, row.status, row.code);
    assert.deepEqual(result.out, example.stdout.subarray(0, result.out.length), row.code);
  }
  // A reader that has gone away loses the records, not the run, which goes on to its end
  // and tries each record in turn; so does any other failure.
  const everyWrite = (await failingFromSecondWrite('EPIPE')).records;
  assert.ok(everyWrite > 10);
  // A callback's EINTR or EAGAIN is no signal and no wait of the program's: it counts as
  // any other failure, not as a call to make again.
  for (const code of ['EPIPE', 'EIO', 'ESOMETHINGELSE', 'EINTR', 'EAGAIN']) {
    const lost = await failingFromSecondWrite(code);
    assert.equal(lost.err, '', code);
    assert.equal(lost.status, 0, code);
    assert.equal(lost.records, everyWrite, code);
  }
});

test('a failed read ends the run with its report', async () => {
  for (const code of ['EIO', 'EINTR', 'EAGAIN']) {
    const out = [];
    const err = [];
    let calls = 0;
    const status = await run({
      read() {
        if (++calls > 10000) throw new Error('read again without end');
        const error = new Error(`read: ${code}`);
        error.code = code;
        throw error;
      },
      write: (fd, bytes) => (fd === 1 ? out : err).push(bytes.slice()),
    });
    assert.equal(concat(err).toString('latin1'),
                 '\r\nrun-time error F6500: READ(CON)\r\n- file not open for reading or file locked\r\n',
                 code);
    assert.equal(concat(out).length, 0, code);
    assert.equal(status, 1, code);
  }
});

test('an error without a code, or with a code that is no name, reaches the caller', async () => {
  for (const code of [undefined, 28, 64]) {
    const fault = Object.assign(new RangeError('a bug in the callback'), { code });
    await assert.rejects(run({ read: () => { throw fault; }, write() {} }), (e) => e === fault);
    await assert.rejects(run({ read: memoryInput(example.input), write() { throw fault; } }),
                         (e) => e === fault);
  }
});

test('a callback that returns a Promise is refused, before its bytes are lost', async () => {
  const refusal = (name) => ({
    name: 'TypeError',
    message: `xyz2geo: the callbacks of run() are synchronous: ${name}() returned a Promise; ` +
             'for a stream use stream()',
  });
  const thenable = { then(resolve) { resolve(0); } };
  await assert.rejects(run({ read: memoryInput(example.input), async write() {} }), refusal('write'));
  await assert.rejects(run({ read: memoryInput(example.input), write: () => thenable }),
                       refusal('write'));
  await assert.rejects(run({ async read() { return 0; }, write() {} }), refusal('read'));
  await assert.rejects(run({ read: () => thenable, write() {} }), refusal('read'));
});

test('a read that returns what no read can is a fault of the callback', async () => {
  for (const n of [-1, 1.5, NaN, undefined, 65537 * 16])
    await assert.rejects(run({ read: () => n, write() {} }), RangeError, String(n));
});

// Standard input and output on one terminal: each read ends the line before it, so the
// output between two reads is the previous typed line's. The steps are typed lines, each
// with the output that follows it; then the input ends, or the run ends by itself.
test('at a terminal, reads and writes share the line end as the native program\'s do', async () => {
  const crlf = '\r\n';
  const markerText = 'adjusted point' + ' '.repeat(65);
  const first = '4075539.506 931735.388 4801629.450\n';
  const firstResult = ' '.repeat(33) + '49084203835N012523883148E 668964';
  const second = '-2694045.0 -4293642.0 3857878.0\n';
  const secondResult = ' '.repeat(33) + '37273685367N122062235315W-302496';
  const cases = [
    { steps: [[' adjusted point\n', markerText + crlf], [first, firstResult + crlf],
              [second, secondResult + crlf]],
      rest: crlf, err: '', status: 0 },
    { steps: [[' adjusted point\n', markerText + crlf], ['10000 0 10000\n', '']],
      rest: 'error in frmxyz()\r\nReturn code 666\r\n\r\n', err: '', status: 666 },
    { steps: [[' adjusted point\n', markerText + crlf], ['1 2 abc\n', '']],
      rest: crlf, err: '\r\nrun-time error F6103: READ(CON)\r\n- invalid REAL\r\n', status: 1 },
    // A terminal gives a line in one read, however long: past 130 characters it overflows.
    { steps: [[' adjusted point '.padEnd(140, 'x') + '\n', '']],
      rest: '', err: '\r\nrun-time error F6407: READ(CON)\r\n- terminal buffer overflow\r\n', status: 1 },
  ];
  for (const c of cases) {
    const between = [];
    let current = [];
    const err = [];
    let typed = 0;
    let line = Buffer.alloc(0);
    const status = await run({
      isCharacterDevice: () => true,
      // As a terminal does, a read gives at most the view's length of the typed line,
      // and the rest of it to the next read.
      read(view) {
        if (line.length === 0) {
          between.push(concat(current).toString('latin1'));
          current = [];
          if (typed === c.steps.length) return 0;
          line = Buffer.from(c.steps[typed++][0], 'latin1');
        }
        const n = Math.min(view.length, line.length);
        view.set(line.subarray(0, n));
        line = line.subarray(n);
        return n;
      },
      write: (fd, bytes) => (fd === 1 ? current : err).push(bytes.slice()),
    });
    const name = c.steps.map((s) => s[0]).join('');
    assert.deepEqual(between, ['', ...c.steps.map((s) => s[1])].slice(0, between.length), name);
    assert.equal(between.length, c.status === 0 ? c.steps.length + 1 : c.steps.length, name);
    assert.equal(concat(current).toString('latin1'), c.rest, name);
    assert.equal(concat(err).toString('latin1'), c.err, name);
    assert.equal(status, c.status, name);
  }
});

// An engine whose longest Uint8Array is 100,000 bytes, as Node gives it in node:buffer:
// the output of 200 examples (258,000 bytes) passes it.
test('convert stops where its output would pass the longest Uint8Array, and says so', () => {
  const dataUrl = (source) => `data:text/javascript,${encodeURIComponent(source)}`;
  const limit = 'export const constants = { MAX_LENGTH: 100000 };';
  const hooks = 'export async function resolve(specifier, context, next) {' +
    ` return specifier === 'node:buffer' ? { url: ${JSON.stringify(dataUrl(limit))},` +
    ' shortCircuit: true } : next(specifier, context); }';
  const script = `
    import { register } from 'node:module';
    register(${JSON.stringify(dataUrl(hooks))});
    const { convert } = await import(${JSON.stringify(new URL('../index.js', import.meta.url).href)});
    const input = Buffer.concat(Array(200).fill(Buffer.from(${JSON.stringify(example.input.toString('latin1'))}, 'latin1')));
    await convert(input).then(() => console.log('converted'), (e) => console.log(e.name, e.message));
  `;
  const result = spawnSync(process.execPath, ['--no-warnings', '--input-type=module', '-e', script],
                           { encoding: 'utf8' });
  assert.equal(result.stderr, '');
  assert.equal(result.stdout, 'RangeError xyz2geo: the output passes 100000 bytes, the length of the ' +
               'longest Uint8Array of this engine; convert() gives the output in one, run() gives it ' +
               'to a write() of your own\n');
});
