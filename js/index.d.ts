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
 * Runs the program on a whole listing. A string is refused with a TypeError: encode it
 * first (`new TextEncoder().encode(text)`), as the program reads raw bytes.
 */
export function convert(input: Uint8Array | ArrayBuffer | ArrayBufferView): Promise<Conversion>;

/**
 * Runs the program on streams given as callbacks and gives its exit status. A write
 * that throws an Error with a `code` (ENOSPC, EDQUOT, EACCES, EPERM, EPIPE, ...) meets
 * the program as that failure of a write does on Linux.
 */
export function run(io: ProgramStreams): Promise<number>;

/** The program's module, compiled once from the xyz2geo.wasm beside this file. */
export function compiledModule(): Promise<WebAssembly.Module>;
