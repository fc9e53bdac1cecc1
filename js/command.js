// The program on the process's own standard streams, as the command xyz2geo runs it.
// SPDX-License-Identifier: MIT
import { fstatSync, readSync, writeSync } from 'node:fs';

import { runProgram } from './host.js';

// A descriptor in non-blocking mode answers EAGAIN while it has nothing to give or no
// room: the call waits a moment and tries again, as a blocking one would have waited.
const pause = new Int32Array(new SharedArrayBuffer(4));
const retryDelayMs = 1;

function retrying(call) {
  for (;;) {
    try {
      return call();
    } catch (error) {
      if (error === null || typeof error !== 'object' || error.code !== 'EAGAIN') throw error;
      Atomics.wait(pause, 0, 0, retryDelayMs);
    }
  }
}

// The standard streams of this process for the host: each read and each write of the
// program is one call on descriptor 0, 1 or 2, with nothing buffered in between, so
// that a failure of a write reaches the program at the record that met it.
export const processStreams = {
  read(view) {
    try {
      return retrying(() => readSync(0, view, 0, view.length, null));
    } catch (error) {
      // Windows reports the end of a pipe as an error of its own.
      if (error !== null && typeof error === 'object' && error.code === 'EOF') return 0;
      throw error;
    }
  },
  write(fd, bytes) {
    let done = 0;
    while (done < bytes.length)
      done += retrying(() => writeSync(fd, bytes, done, bytes.length - done));
  },
  isCharacterDevice(fd) {
    try {
      return fstatSync(fd).isCharacterDevice();
    } catch {
      return false;
    }
  },
};

// Runs the compiled module on the process's standard streams and sets the process's
// exit status to the program's (666 is seen as 154 by a POSIX shell, as for the native
// program).
export function runCommand(module) {
  process.exitCode = runProgram(module, processStreams);
}
