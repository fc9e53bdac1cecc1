// The program on the calling thread: convertSync() on bytes in memory and run() on
// callbacks, for every platform; index.js (Node) and browser.js give them the module.
// SPDX-License-Identifier: MIT
import { runProgram } from './host.js';

// The input as bytes, not copied: a Uint8Array, an ArrayBuffer, a SharedArrayBuffer or
// any view of one, its offset and length honoured. A string is refused rather than
// encoded in a guessed way; a Blob, which a synchronous form cannot read, and a buffer
// that has been transferred elsewhere (detached), with what to pass instead.
export function inputBytes(input, form = 'convert()') {
  if (typeof input === 'string')
    throw new TypeError(`xyz2geo: ${form} takes bytes, not a string; encode it first, ` +
                        'e.g. new TextEncoder().encode(text)');
  if (typeof Blob === 'function' && input instanceof Blob)
    throw new TypeError(`xyz2geo: ${form} takes bytes, not a Blob or File: pass ` +
                        'new Uint8Array(await blob.arrayBuffer()), or give it to convert()');
  const view = ArrayBuffer.isView(input) || input instanceof ArrayBuffer ||
               (typeof SharedArrayBuffer === 'function' && input instanceof SharedArrayBuffer);
  if (!view)
    throw new TypeError(`xyz2geo: ${form} takes a Uint8Array, an ArrayBuffer, a ` +
                        'SharedArrayBuffer or a view of one');
  try {
    if (ArrayBuffer.isView(input)) return new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
    return new Uint8Array(input);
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
    let all;
    try {
      all = new Uint8Array(this.length);
    } catch (error) {
      // An output longer than the engine's longest Uint8Array.
      if (error instanceof RangeError && /length/i.test(error.message))
        throw new RangeError('xyz2geo: the output passes the length of the longest Uint8Array ' +
                             'of this engine; stream() or run() give it in pieces');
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
export function convertWith(module, input) {
  const bytes = inputBytes(input, 'convertSync()');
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
export async function runWith(loading, io) {
  if (io === null || typeof io !== 'object' || typeof io.read !== 'function' ||
      typeof io.write !== 'function')
    throw new TypeError('xyz2geo: run() takes an object with the functions read and write');
  return runProgram(await loading(), io);
}
