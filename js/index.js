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

// The input as bytes: a Uint8Array, an ArrayBuffer or any view, its offset and length
// honoured. A string is refused rather than encoded in a guessed way.
function inputBytes(input) {
  if (input instanceof Uint8Array) return input;
  if (ArrayBuffer.isView(input)) return new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
  if (input instanceof ArrayBuffer) return new Uint8Array(input);
  if (typeof input === 'string')
    throw new TypeError('xyz2geo: convert() takes bytes, not a string; encode it first, ' +
                        'e.g. new TextEncoder().encode(text)');
  throw new TypeError('xyz2geo: convert() takes a Uint8Array, an ArrayBuffer or a view of one');
}

// Output gathered in pieces and joined once at the end: a piece is about 1 MiB, or one
// write where a write is larger.
const pieceSize = 1 << 20;

class Gathered {
  constructor() {
    this.pieces = [];
    this.piece = null;
    this.used = 0;
    this.length = 0;
  }

  append(bytes) {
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
    const all = new Uint8Array(this.length);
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
