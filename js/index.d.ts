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

/** How convert() takes its input. */
export interface ConvertOptions {
  /**
   * Hands the input's buffer to the worker instead of copying it, when the input fills
   * its buffer (an ArrayBuffer, or a view of all of one): the caller's buffer is
   * detached at the call. Otherwise the input is copied.
   */
  transfer?: boolean;
}

/**
 * Runs the program on a whole listing on a worker (a worker thread in Node, a Web Worker
 * in browsers), so that the calling thread goes on meanwhile. The input is taken as it is
 * at the call; a Blob or File is read in slices. A string is refused with a TypeError:
 * encode it first (`new TextEncoder().encode(text)`), as the program reads raw bytes.
 */
export function convert(input: Uint8Array | ArrayBuffer | ArrayBufferView | Blob,
                        options?: ConvertOptions): Promise<Conversion>;

/**
 * Runs the program on a whole listing on the calling thread, which it holds until the
 * run ends. In Node the module is compiled here if it is not yet; in browsers only after
 * `await compiledModule()`.
 */
export function convertSync(input: Uint8Array | ArrayBuffer | ArrayBufferView): Conversion;

/**
 * How a run of stream() ended when it did not end at the end of its input: the readable
 * side errors with it after the output the program wrote.
 */
export class ConversionError extends Error {
  /** 1 after a failure report, 666 after the stop. */
  readonly status: number;
  /** Standard error: the failure report, or nothing. */
  readonly stderr: Uint8Array;
}

/**
 * The program as a transform stream of bytes on a worker: the listing is written to
 * `writable`, its standard output read from `readable`, with backpressure both ways. In
 * browsers only where the page is cross-origin isolated (SharedArrayBuffer); elsewhere
 * it throws an Error that says so.
 */
export function stream(): { writable: WritableStream<BufferSource>; readable: ReadableStream<Uint8Array> };

/**
 * Runs the program on streams given as callbacks and gives its exit status. A write
 * that throws an Error with a `code` (ENOSPC, EDQUOT, EACCES, EPERM, EPIPE, ...) meets
 * the program as that failure of a write does on Linux.
 */
export function run(io: ProgramStreams): Promise<number>;

/** The program's module, compiled once from the xyz2geo.wasm beside this file. */
export function compiledModule(): Promise<WebAssembly.Module>;
