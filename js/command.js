// The program on the process's own standard streams, as the command xyz2geo runs it.
// SPDX-License-Identifier: MIT
import { writeSync } from 'node:fs';

import { descriptorStreams } from './descriptors.js';
import { runProgram } from './host.js';

// The status of a command that could not get the memory to start the program (under an
// address-space limit, say): not 0, 1 or 666, which are the program's, but 127, as the
// native program gives where it cannot start.
export const noMemoryStatus = 127;

// Runs the module that load() gives on the process's standard streams and sets the
// process's exit status to the program's (666 is seen as 154 by a POSIX shell, as for
// the native program). Where the engine cannot give the module its memory, one line on
// standard error says so in place of a stack trace.
export async function runCommand(load) {
  try {
    process.exitCode = runProgram(await load(), descriptorStreams(0, 1, 2));
  } catch (error) {
    if (error === null || typeof error !== 'object' || error.code !== 'ENOMEM') throw error;
    try {
      writeSync(2, 'xyz2geo: the program could not get its memory\n');
    } catch {
      // Nowhere to say it: the status says it.
    }
    process.exitCode = noMemoryStatus;
  }
}
