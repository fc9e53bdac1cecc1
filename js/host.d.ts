// The host of xyz2geo.wasm: one run of the program over three callbacks.
// SPDX-License-Identifier: MIT

/** The standard streams of one run of the program. */
export interface ProgramStreams {
  /**
   * Copies up to `view.length` bytes of standard input into `view` and returns how
   * many; 0 means the end of the input. Synchronous. May throw an Error whose `code`
   * names the failure (e.g. `'EIO'`).
   */
  read(view: Uint8Array): number;
  /**
   * Writes all of `bytes` to standard output (1) or standard error (2). Synchronous;
   * `bytes` is valid only during the call. Throws an Error whose `code` is `'ENOSPC'`,
   * `'EDQUOT'`, `'EFBIG'`, `'EACCES'`, `'EPERM'`, `'EPIPE'`, ... when the write fails:
   * the program then reacts as on Linux (`'EAGAIN'` and `'EINTR'` as any other code:
   * a callback waits itself).
   */
  write(fd: 1 | 2, bytes: Uint8Array): void;
  /** Whether standard input, output or error is a character device; false if absent. */
  isCharacterDevice?(fd: 0 | 1 | 2): boolean;
}

/**
 * Runs one instance of the compiled program to its end and returns its exit status:
 * 0 at the end of the input, 1 after a failure report, 666 after a triple that does
 * not convert. A callback that returns a Promise throws a TypeError; an engine that
 * cannot reserve the program's memory, a RangeError whose `code` is `'ENOMEM'`.
 */
export function runProgram(module: WebAssembly.Module, io: ProgramStreams): number;
