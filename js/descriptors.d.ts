// Descriptors of this process as the program's standard streams. Node only.
// SPDX-License-Identifier: MIT
import type { ProgramStreams } from './host.js';

/**
 * The program's standard streams on the file descriptors `input`, `output` and `error`
 * (by default 0, 1 and 2), for `run()`: a descriptor that would block (a non-blocking
 * pipe) is waited for, the rest of a short write is written, and a pipe whose reader
 * has gone (EPIPE) is not written again.
 */
export function descriptorStreams(input?: number, output?: number, error?: number): ProgramStreams;
