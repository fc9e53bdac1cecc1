// xyz2geo for JavaScript: the program compiled to WebAssembly.
// SPDX-License-Identifier: MIT
import type { ProgramStreams } from './host.js';

export type { ProgramStreams } from './host.js';

/** What one run of the program gave. */
export interface Conversion {
  /** Standard output: the listing's markers and result lines, CR LF line ends. */
  stdout: Uint8Array;
  /** Standard error: a failure report, or nothing. */
  stderr: Uint8Array;
  /** 0 at the end of the input, 1 after a failure report, 666 after the stop. */
  status: number;
}

/**
 * Runs the program on a whole listing, copied when called. A string is refused with a
 * TypeError: encode it first (`new TextEncoder().encode(text)`), as the program reads
 * raw bytes; so are a Blob and a detached buffer. An output longer than the engine's
 * longest Uint8Array (2^32 bytes in Node 18 to 21) rejects with a RangeError.
 */
export function convert(input: Uint8Array | ArrayBuffer | SharedArrayBuffer | ArrayBufferView): Promise<Conversion>;

/**
 * Runs the program on streams given as callbacks and gives its exit status. A write
 * that throws an Error with a `code` (ENOSPC, EDQUOT, EFBIG, EACCES, EPERM, EPIPE, ...)
 * meets the program as that failure of a write does on Linux. The callbacks are
 * synchronous: one that returns a Promise rejects the run with a TypeError.
 */
export function run(io: ProgramStreams): Promise<number>;

/** The program's module, compiled once from the xyz2geo.wasm beside this file. */
export function compiledModule(): Promise<WebAssembly.Module>;
