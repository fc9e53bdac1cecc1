// The command on its descriptors as a user meets them: non-blocking pipes, a reader that
// has gone, a terminal, a file-size limit and an address-space limit.
// SPDX-License-Identifier: MIT
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { closeSync, constants, mkdtempSync, openSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { descriptorStreams, writeAll } from '../descriptors.js';
import { convert } from '../index.js';
import { command, fixtures } from './fixtures.js';

const example = fixtures.find((f) => f.name === 'listing');
// Many copies of the example listing: an output of 645,000 bytes, ten times a pipe's room.
const long = Buffer.concat(Array(500).fill(example.input));
const longOutput = Buffer.from((await convert(long)).stdout);

const again = () => Object.assign(new Error('write: EAGAIN'), { code: 'EAGAIN' });

test('a write goes on after a short write, from where it stopped, and waits where it would block', () => {
  const record = Buffer.from(' '.repeat(33) + '49084203835N012523883148E 668964\r\n');
  const taken = [];
  let calls = 0;
  // A descriptor that takes 7 bytes a call and answers EAGAIN every other call.
  writeAll((fd, bytes, offset, length) => {
    assert.equal(fd, 5);
    if (++calls % 2 === 1) throw again();
    taken.push(Buffer.from(bytes.subarray(offset, offset + Math.min(7, length))));
    return Math.min(7, length);
  }, 5, record);
  assert.deepEqual(Buffer.concat(taken), record);
  assert.equal(calls, 2 * Math.ceil(record.length / 7));
  // One that takes nothing takes no more, as the native program counts it: a full device.
  assert.throws(() => writeAll(() => 0, 5, record), { code: 'ENOSPC' });
});

// Node itself makes a pipe non-blocking once a script touches process.stdin or
// process.stdout, and leaves it so for every process that shares it: so does the child
// here before it runs the command, or run() on its descriptors.
const url = (path) => JSON.stringify(new URL(path, import.meta.url).href);
const commandRun = `await import(${JSON.stringify(pathToFileURL(command).href)});`;
const ownRun = `const { run } = await import(${url('../index.js')});
  const { descriptorStreams } = await import(${url('../descriptors.js')});
  process.exitCode = await run(descriptorStreams(0, 1, 2));`;

function nonBlockingCommand(script = commandRun) {
  return spawn(process.execPath, ['--input-type=module', '-e',
                                  `process.stdin; process.stdout; ${script}`]);
}

function collect(stream) {
  const pieces = [];
  stream.on('data', (piece) => pieces.push(piece));
  return pieces;
}

const ended = (child) => new Promise((resolve) => child.on('close', (status) => resolve(status)));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test('a non-blocking standard output read slowly gets every byte', async () => {
  const child = nonBlockingCommand();
  const err = collect(child.stderr);
  const out = [];
  child.stdout.on('data', (piece) => {
    out.push(piece);
    child.stdout.pause();
    setTimeout(() => child.stdout.resume(), 2);
  });
  child.stdin.end(long);
  assert.equal(await ended(child), 0);
  assert.equal(Buffer.concat(err).toString(), '');
  assert.ok(Buffer.concat(out).equals(longOutput), 'the output differs from the blocking run\'s');
});

test('a non-blocking standard input whose data comes late gets every byte', async () => {
  for (const script of [commandRun, ownRun]) {
    const child = nonBlockingCommand(script);
    const out = collect(child.stdout);
    const err = collect(child.stderr);
    for (let at = 0; at < long.length; at += 50000) {
      child.stdin.write(long.subarray(at, at + 50000));
      await sleep(20);
    }
    child.stdin.end();
    assert.equal(await ended(child), 0, script);
    assert.equal(Buffer.concat(err).toString(), '', script);
    assert.ok(Buffer.concat(out).equals(longOutput), `the output differs from the blocking run's: ${script}`);
  }
});

test('a pipe whose reader has gone is not written again', async () => {
  // A FIFO with no reader left: its writes fail with EPIPE.
  const folder = mkdtempSync(join(tmpdir(), 'xyz2geo-pipe-'));
  const fifo = join(folder, 'fifo');
  execFileSync('mkfifo', [fifo]);
  const reader = openSync(fifo, constants.O_RDONLY | constants.O_NONBLOCK);
  const writer = openSync(fifo, constants.O_WRONLY);
  closeSync(reader);
  try {
    const streams = descriptorStreams(0, writer, 2);
    const failure = (() => { try { streams.write(1, Buffer.from('x')); } catch (e) { return e; } })();
    assert.equal(failure.code, 'EPIPE');
    // The same failure again, not a new one from another call.
    for (let i = 0; i < 3; ++i) assert.throws(() => streams.write(1, Buffer.from('x')), (e) => e === failure);
  } finally {
    closeSync(writer);
    rmSync(folder, { recursive: true, force: true });
  }
  // The command loses the records, not the run.
  const child = spawn(process.execPath, [command]);
  const err = collect(child.stderr);
  child.stdout.destroy();
  child.stdin.end(long);
  assert.equal(await ended(child), 0);
  assert.equal(Buffer.concat(err).toString(), '');
});

// The typed keys, at once: each read of a terminal gives one line, and a line end the
// read owes is written at the next read and at the end.
test('at a terminal, the command\'s reads and writes share the line end', (t) => {
  const python = spawnSync('python3', ['-c', 'import termios']);
  if (python.status !== 0) {
    t.skip('python3 is missing: install the Debian package python3');
    return;
  }
  const crlf = '\r\n';
  const marker = 'adjusted point' + ' '.repeat(65) + crlf;
  const first = ' '.repeat(33) + '49084203835N012523883148E 668964' + crlf;
  const second = ' '.repeat(33) + '37273685367N122062235315W-302496' + crlf;
  const triples = '4075539.506 931735.388 4801629.450\n-2694045.0 -4293642.0 3857878.0\n';
  const cases = [
    { keys: ` adjusted point\n${triples}\x04`, out: marker + first + second + crlf, err: '', status: 0 },
    { keys: ' adjusted point\n10000 0 10000\n', out: `${marker}error in frmxyz()\r\nReturn code 666\r\n\r\n`,
      err: '', status: 154 },
    { keys: ' adjusted point '.padEnd(140, 'x') + '\n', out: '',
      err: '\r\nrun-time error F6407: READ(CON)\r\n- terminal buffer overflow\r\n', status: 1 },
  ];
  const helper = fileURLToPath(new URL('./terminal.py', import.meta.url));
  for (const c of cases) {
    const result = spawnSync('python3', [helper, process.execPath, command],
                             { input: Buffer.from(c.keys, 'latin1') });
    assert.equal(result.stdout.toString('latin1'), c.out, JSON.stringify(c.keys));
    assert.equal(result.stderr.toString('latin1'), c.err, JSON.stringify(c.keys));
    assert.equal(result.status, c.status, JSON.stringify(c.keys));
  }
});

// A file that cannot grow is a full device: Node ignores SIGXFSZ, so the write fails with
// EFBIG. The shell's limit is in blocks of 512 bytes (dash) or 1024 (bash): the file ends
// at either, the output before it whole.
test('a file-size limit ends the run with F6422, as a full device does', () => {
  const folder = mkdtempSync(join(tmpdir(), 'xyz2geo-fsize-'));
  const file = join(folder, 'out');
  try {
    const result = spawnSync('sh', ['-c', 'ulimit -f 200 && exec "$0" "$1" > "$2"', process.execPath,
                                    command, file], { input: long });
    assert.equal(result.stderr.toString('latin1'),
                 '\r\nrun-time error F6422: WRITE(CON)\r\n- no space left on device\r\n');
    assert.equal(result.status, 1);
    const written = readFileSync(file);
    assert.ok([102400, 204800].includes(written.length), String(written.length));
    assert.ok(written.equals(longOutput.subarray(0, written.length)));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

// The engine reserves some 10 GB of address space for the module's memory, which a limit
// of 4 GB leaves Node itself.
test('the command that cannot get its memory says so in one line, with status 127', () => {
  const result = spawnSync('sh', ['-c', 'ulimit -v 4000000 && exec "$0" "$1"', process.execPath, command],
                           { input: example.input });
  assert.equal(result.stderr.toString(), 'xyz2geo: the program could not get its memory\n');
  assert.equal(result.stdout.length, 0);
  assert.equal(result.status, 127);
});
