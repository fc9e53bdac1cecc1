// The worker's side of convert() and stream(): one run of the program, its input from
// bytes handed over, a Blob read in slices or the ring of ring.js, its output posted in
// pieces (for stream(), as the consumer takes them).
// SPDX-License-Identifier: MIT
//
// The same file is a browser's Web Worker (it answers the first message posted to it)
// and, through node-worker.js, a Node worker thread: it imports nothing of either.
import { runProgram } from './host.js';
import {
  ABORTED, ENDED, GONE, INPUT_READ, INPUT_SIGNAL, INPUT_STATE, INPUT_WRITTEN, OUTPUT_HELD,
  OUTPUT_STATE, ROOM_WANTED, copyAtRing, distance, outputHeldBytes,
} from './ring.js';

const sliceBytes = 1 << 20;
const pieceBytes = 1 << 16;

const failure = (code) => Object.assign(new Error(`xyz2geo: ${code}`), { code });

// Standard input from bytes in memory.
function fromBytes(bytes) {
  let at = 0;
  return (view) => {
    const count = Math.min(view.length, bytes.length - at);
    view.set(bytes.subarray(at, at + count));
    at += count;
    return count;
  };
}

// Standard input from a Blob or File, a slice at a time as the program asks for it, so
// that no more than a slice of it is in memory.
function fromBlob(blob) {
  const reader = new FileReaderSync();
  let slice = new Uint8Array(0);
  let sliceAt = 0;
  let blobAt = 0;
  return (view) => {
    if (sliceAt === slice.length) {
      if (blobAt >= blob.size) return 0;
      try {
        slice = new Uint8Array(reader.readAsArrayBuffer(
          blob.slice(blobAt, Math.min(blobAt + sliceBytes, blob.size))));
      } catch (error) {
        // A file that changed or went away after it was chosen: a failed read.
        throw Object.assign(new Error(error.message), { code: 'EIO' });
      }
      if (slice.length === 0) return 0;
      sliceAt = 0;
      blobAt += slice.length;
    }
    const count = Math.min(view.length, slice.length - sliceAt);
    view.set(slice.subarray(sliceAt, sliceAt + count));
    sliceAt += count;
    return count;
  };
}

// Standard input from the ring: waits while it is empty and open. beforeWait() is called
// once before each wait, so that output held back reaches the consumer first.
/** @param {{ control: Int32Array, ring: Uint8Array }} shared */
function fromRing({ control, ring }, post, beforeWait) {
  return (view) => {
    for (;;) {
      const signal = Atomics.load(control, INPUT_SIGNAL);
      const read = Atomics.load(control, INPUT_READ);
      const available = distance(Atomics.load(control, INPUT_WRITTEN), read);
      if (available > 0) {
        const count = Math.min(view.length, available);
        copyAtRing(ring, read, view, 0, count, false);
        Atomics.store(control, INPUT_READ, (read + count) | 0);
        if (Atomics.exchange(control, ROOM_WANTED, 0) === 1) post({ room: true });
        return count;
      }
      const state = Atomics.load(control, INPUT_STATE);
      if (state === ENDED) return 0;
      if (state === ABORTED) throw failure('EIO');
      beforeWait();
      Atomics.wait(control, INPUT_SIGNAL, signal);
    }
  };
}

// Standard output posted in pieces of pieceBytes. With the shared counters, after each
// piece the worker waits while more than outputHeldBytes are posted and not taken, and
// once the consumer has cancelled, each write fails as a write to a pipe whose reader
// has gone.
class Posted {
  #piece = new Uint8Array(pieceBytes);
  #used = 0;

  /** @param {Int32Array | null} control */
  constructor(control, post) {
    this.control = control;
    this.post = post;
  }

  add(bytes) {
    if (this.control !== null && Atomics.load(this.control, OUTPUT_STATE) === GONE)
      throw failure('EPIPE');
    for (let at = 0; at < bytes.length; ) {
      const count = Math.min(bytes.length - at, pieceBytes - this.#used);
      this.#piece.set(bytes.subarray(at, at + count), this.#used);
      this.#used += count;
      at += count;
      if (this.#used === pieceBytes) this.flush();
    }
  }

  flush() {
    if (this.#used === 0) return;
    const count = this.#used;
    const held = this.control === null ? 0 : Atomics.add(this.control, OUTPUT_HELD, count) + count;
    const piece = this.#piece.subarray(0, count);
    this.post({ output: piece }, [piece.buffer]);
    this.#piece = new Uint8Array(pieceBytes);
    this.#used = 0;
    // Only the shared counters (control) ever hold back more than outputHeldBytes.
    const control = /** @type {Int32Array} */ (this.control);
    for (let now = held; now > outputHeldBytes && Atomics.load(control, OUTPUT_STATE) !== GONE;
         now = Atomics.load(control, OUTPUT_HELD))
      Atomics.wait(control, OUTPUT_HELD, now);
  }
}

// Runs the program for one task and posts its output in pieces, then how it ended:
//   task: { module, input, shared, paced }: input is { bytes }, { blob } or 'ring';
//         shared is the memory of ring.js, for input from the ring or output paced by
//         the consumer (paced true)
//   post(message, transfer): posts { output } pieces, { room } when the ring has room
//         again, then { end: { status, stderr } } or { fault: Error }.
export function serve({ module, input, shared, paced }, post) {
  const stdout = new Posted(paced === true ? shared.control : null, post);
  const stderr = [];
  const flush = () => stdout.flush();
  let read;
  if (input === 'ring') read = fromRing(shared, post, flush);
  else if (input.blob !== undefined) read = fromBlob(input.blob);
  else read = fromBytes(input.bytes);
  let status;
  try {
    status = runProgram(module, {
      read,
      write: (fd, bytes) => (fd === 1 ? stdout.add(bytes) : stderr.push(bytes.slice())),
    });
    flush();
  } catch (error) {
    post({ fault: error });
    return;
  }
  post({ end: { status, stderr: joined(stderr) } });
}

function joined(pieces) {
  const all = new Uint8Array(pieces.reduce((sum, piece) => sum + piece.length, 0));
  let at = 0;
  for (const piece of pieces) {
    all.set(piece, at);
    at += piece.length;
  }
  return all;
}

// As a browser's Web Worker: one task, from the first message.
if (typeof WorkerGlobalScope === 'function' && globalThis instanceof WorkerGlobalScope) {
  globalThis.onmessage = ({ data }) => {
    globalThis.onmessage = null;
    serve(data, (message, transfer) => globalThis.postMessage(message, transfer ?? []));
  };
}
