// xyz2geo for JavaScript: the program compiled to WebAssembly, run on bytes in memory
// or on streams given as callbacks.
// SPDX-License-Identifier: MIT
import { runProgram } from './host.js';

export * from './geodesy.js';

const wasmUrl = new URL('./xyz2geo.wasm', import.meta.url);

let compiling = null;

// The module, compiled once per process: from the file beside this one in Node, fetched
// from beside it elsewhere.
export function compiledModule() {
  if (compiling === null) {
    compiling = (async () => {
      if (typeof process === 'object' && process !== null && process.versions?.node) {
        const { readFile } = await import('node:fs/promises');
        return WebAssembly.compile(await readFile(wasmUrl));
      }
      const response = await fetch(wasmUrl);
      if (!response.ok) throw new Error(`xyz2geo.wasm: ${response.status} ${response.statusText}`);
      return WebAssembly.compile(await response.arrayBuffer());
    })();
    compiling.catch(() => {
      compiling = null;
    });
  }
  return compiling;
}

// The input as bytes, copied as it is when the call is made, so that the caller may
// reuse its buffer at once: a Uint8Array, an ArrayBuffer, a SharedArrayBuffer or any
// view of one, its offset and length honoured. A string is refused rather than encoded
// in a guessed way; a Blob, which a synchronous form cannot read, and a buffer that has
// been transferred elsewhere (detached), with what to pass instead.
function inputBytes(input, form = 'convert()') {
  if (typeof input === 'string')
    throw new TypeError(`xyz2geo: ${form} takes bytes, not a string; encode it first, ` +
                        'e.g. new TextEncoder().encode(text)');
  if (typeof Blob === 'function' && input instanceof Blob)
    throw new TypeError(`xyz2geo: ${form} takes bytes, not a Blob or File: pass ` +
                        'new Uint8Array(await blob.arrayBuffer())');
  const view = ArrayBuffer.isView(input) || input instanceof ArrayBuffer ||
               (typeof SharedArrayBuffer === 'function' && input instanceof SharedArrayBuffer);
  if (!view)
    throw new TypeError(`xyz2geo: ${form} takes a Uint8Array, an ArrayBuffer, a ` +
                        'SharedArrayBuffer or a view of one');
  try {
    if (ArrayBuffer.isView(input))
      return new Uint8Array(input.buffer, input.byteOffset, input.byteLength).slice();
    return new Uint8Array(input).slice();
  } catch (error) {
    // Only a detached buffer makes a view of a buffer fail.
    if (!(error instanceof TypeError)) throw error;
    throw new TypeError(`xyz2geo: ${form} was given a detached ArrayBuffer, one whose bytes ` +
                        'have been transferred elsewhere (to a worker, say): pass the bytes ' +
                        'before the transfer, or a copy of them', { cause: error });
  }
}

// Output gathered in pieces and joined once at the end: a piece is about 1 MiB, or one
// write where a write is larger.
const pieceSize = 1 << 20;

// The output of convert() is one Uint8Array, which an engine makes no longer than its
// own limit (2^32 bytes in Node 18 to 21, 2^53 - 1 from 22 on 64-bit machines): a run
// whose output would pass it stops there with a RangeError that names the limit, rather
// than at the end with the engine's own. A listing of such an output goes through run().
// Node's limit comes from node:buffer, by an import whose name is a variable so that no
// bundler for browsers follows it.
let largestArray = null;
const nodeBuffer = 'node:buffer';

async function findLargestArray() {
  if (largestArray !== null) return;
  largestArray = Number.MAX_SAFE_INTEGER;
  if (typeof process === 'object' && process !== null && process.versions?.node) {
    const { constants } = await import(/* webpackIgnore: true */ /* @vite-ignore */ nodeBuffer);
    largestArray = constants.MAX_LENGTH;
  }
}

function tooLong(limit) {
  const longest = 'the length of the longest Uint8Array of this engine';
  const passed = limit === null ? longest : `${limit} bytes, ${longest}`;
  return new RangeError(`xyz2geo: the output passes ${passed}; convert() gives the output in ` +
                        'one, run() gives it to a write() of your own');
}

class Gathered {
  constructor() {
    this.pieces = [];
    this.piece = null;
    this.used = 0;
    this.length = 0;
  }

  append(bytes) {
    if (this.length + bytes.length > largestArray) throw tooLong(largestArray);
    let from = 0;
    while (from < bytes.length) {
      if (this.piece === null || this.used === this.piece.length) {
        if (this.piece !== null) this.pieces.push(this.piece);
        this.piece = new Uint8Array(Math.max(pieceSize, bytes.length - from));
        this.used = 0;
      }
      const n = Math.min(bytes.length - from, this.piece.length - this.used);
      this.piece.set(bytes.subarray(from, from + n), this.used);
      this.used += n;
      from += n;
    }
    this.length += bytes.length;
  }

  joined() {
    let all;
    try {
      all = new Uint8Array(this.length);
    } catch (error) {
      // An engine whose limit is not known beforehand.
      if (error instanceof RangeError && /length/i.test(error.message)) throw tooLong(null);
      throw error;
    }
    let at = 0;
    for (const piece of this.pieces) {
      all.set(piece, at);
      at += piece.length;
    }
    if (this.piece !== null) all.set(this.piece.subarray(0, this.used), at);
    return all;
  }
}

// Runs the program on a whole listing in memory and gives its standard output, its
// standard error and its exit status (0, 1 or 666).
export async function convert(input) {
  const bytes = inputBytes(input);
  const module = await compiledModule();
  await findLargestArray();
  let position = 0;
  const out = new Gathered();
  const err = new Gathered();
  const status = runProgram(module, {
    read(view) {
      const n = Math.min(view.length, bytes.length - position);
      view.set(bytes.subarray(position, position + n));
      position += n;
      return n;
    },
    write(fd, data) {
      (fd === 1 ? out : err).append(data);
    },
  });
  return { stdout: out.joined(), stderr: err.joined(), status };
}

// Runs the program on streams given as callbacks (see host.js for their contract:
// read(view) -> count, write(fd, bytes), isCharacterDevice(fd) optional) and gives its
// exit status. A write that throws an Error with a code (ENOSPC, EDQUOT, EACCES, EPERM,
// EPIPE, ...) meets the program as that failure of the write does on Linux.
export async function run(io) {
  if (io === null || typeof io !== 'object' || typeof io.read !== 'function' ||
      typeof io.write !== 'function')
    throw new TypeError('xyz2geo: run() takes an object with the functions read and write');
  return runProgram(await compiledModule(), io);
}
