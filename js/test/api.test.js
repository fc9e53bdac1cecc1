// The package's functions at their edges: the inputs they take and refuse, and the
// failures of the streams as the program meets them.
// SPDX-License-Identifier: MIT
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { convert, run } from '../index.js';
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

test('convert takes an ArrayBuffer and any view, honouring its offset and length', async () => {
  const padded = new Uint8Array(example.input.length + 21).fill(0x31);
  padded.set(example.input, 13);
  const inputs = [
    padded.subarray(13, 13 + example.input.length),
    new DataView(padded.buffer, 13, example.input.length),
    padded.buffer.slice(13, 13 + example.input.length),
  ];
  for (const input of inputs) {
    const result = await convert(input);
    assert.deepEqual(Buffer.from(result.stdout), example.stdout, input.constructor.name);
    assert.equal(result.status, 0);
  }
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
  for (const code of ['EPIPE', 'EIO', 'ESOMETHINGELSE']) {
    const lost = await failingFromSecondWrite(code);
    assert.equal(lost.err, '', code);
    assert.equal(lost.status, 0, code);
    assert.equal(lost.records, everyWrite, code);
  }
});

test('a failed read ends the run with its report', async () => {
  const out = [];
  const err = [];
  const status = await run({
    read() {
      const error = new Error('read: EIO');
      error.code = 'EIO';
      throw error;
    },
    write: (fd, bytes) => (fd === 1 ? out : err).push(bytes.slice()),
  });
  assert.equal(concat(err).toString('latin1'),
               '\r\nrun-time error F6500: READ(CON)\r\n- file not open for reading or file locked\r\n');
  assert.equal(concat(out).length, 0);
  assert.equal(status, 1);
});

test('an error without a code is a fault of the callback and reaches the caller', async () => {
  const fault = new RangeError('a bug in the callback');
  await assert.rejects(run({ read: () => { throw fault; }, write() {} }), (e) => e === fault);
  await assert.rejects(run({ read: memoryInput(example.input), write() { throw fault; } }),
                       (e) => e === fault);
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
  ];
  for (const c of cases) {
    const between = [];
    let current = [];
    const err = [];
    let typed = 0;
    const status = await run({
      isCharacterDevice: () => true,
      read(view) {
        between.push(concat(current).toString('latin1'));
        current = [];
        if (typed === c.steps.length) return 0;
        const line = Buffer.from(c.steps[typed++][0], 'latin1');
        view.set(line);
        return line.length;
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
