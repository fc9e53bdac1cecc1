// The memory that a worker running the program shares with the thread that started it: a
// ring of input bytes, and the counters that make each side wait for the other.
// SPDX-License-Identifier: MIT
//
// The calling thread fills the ring and never blocks (a browser's main thread may not);
// the worker empties it and blocks in Atomics.wait while it is empty. The worker posts
// its output as messages and blocks while more than outputHeldBytes of it are posted but
// not yet taken by the consumer, so that a consumer that stops reading stops the program.
// Counters count bytes from the start of the run and wrap at 2^32: a difference of two,
// taken modulo 2^32, is how far one is ahead of the other.

// Bytes of the input ring: a power of two, so that a position is a counter's low bits.
export const ringBytes = 1 << 20;

// Output posted and not yet taken by the consumer at which the worker waits.
export const outputHeldBytes = 1 << 20;

// The counters: indices into an Int32Array over control.
export const INPUT_WRITTEN = 0; // bytes put into the ring by the calling thread
export const INPUT_READ = 1; // bytes taken from the ring by the worker
export const INPUT_STATE = 2; // OPEN, ENDED or ABORTED
export const INPUT_SIGNAL = 3; // changes with every write and change of state: the worker waits on it
export const ROOM_WANTED = 4; // 1 while the calling thread waits for room in the ring
export const OUTPUT_HELD = 5; // output bytes posted and not yet taken
export const OUTPUT_STATE = 6; // OPEN or GONE (the consumer cancelled)
const counters = 8;

export const OPEN = 0;
export const ENDED = 1;
export const ABORTED = 2;
export const GONE = 1;

// The shared memory of one run: { control: Int32Array, ring: Uint8Array }.
export function sharedMemory() {
  return {
    control: new Int32Array(new SharedArrayBuffer(counters * 4)),
    ring: new Uint8Array(new SharedArrayBuffer(ringBytes)),
  };
}

// How many bytes `ahead` is beyond `behind`, two counters that wrap at 2^32.
export const distance = (ahead, behind) => (ahead - behind) >>> 0;

// Copies `count` bytes between the ring at the counter `at` and `bytes` at `from`, in one
// or two pieces where the ring wraps; `into` says whether the ring is written.
export function copyAtRing(ring, at, bytes, from, count, into) {
  const start = at & (ringBytes - 1);
  const first = Math.min(count, ringBytes - start);
  if (into) {
    ring.set(bytes.subarray(from, from + first), start);
    ring.set(bytes.subarray(from + first, from + count), 0);
  } else {
    bytes.set(ring.subarray(start, start + first), from);
    bytes.set(ring.subarray(0, count - first), from + first);
  }
}
