// Descriptors of this process as the program's standard streams, for the command and for
// run() on descriptors of one's own: run(descriptorStreams(0, 1, 2)). Node only.
// SPDX-License-Identifier: MIT
import { fstatSync, readSync, writeSync } from 'node:fs';

// A descriptor in non-blocking mode (a pipe that another program or Node itself left so)
// answers EAGAIN while it has nothing to give or no room. Node has no synchronous poll,
// so the call sleeps a millisecond in Atomics.wait and tries again, as a blocking call
// would have waited; the descriptor's flags stay as they were found, since they belong
// to a file description shared with the parent.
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

// Writes all of bytes to fd through write(fd, bytes, offset, length) -> count (writeSync's
// form): after a short write the rest, from where it stopped. A write that takes no byte
// is a device that takes no more, as the native program counts it.
export function writeAll(write, fd, bytes) {
  let done = 0;
  while (done < bytes.length) {
    const n = retrying(() => write(fd, bytes, done, bytes.length - done));
    if (n === 0) throw Object.assign(new Error('write: no byte written'), { code: 'ENOSPC' });
    done += n;
  }
}

// The streams of the host (host.js) over the descriptors input, output and error: each
// read and each write of the program is one call on a descriptor, with nothing buffered
// in between, so that a failure of a write reaches the program at the record that met
// it. A pipe whose reader has gone (EPIPE) does not come back: its later writes fail at
// once with the same error, without a call that would throw again.
/** @type {typeof import('./descriptors.js').descriptorStreams} */
export function descriptorStreams(input = 0, output = 1, error = 2) {
  const descriptors = [input, output, error];
  const gone = [null, null, null];
  return {
    read(view) {
      try {
        return retrying(() => readSync(input, view, 0, view.length, null));
      } catch (failure) {
        // Windows reports the end of a pipe as an error of its own.
        if (failure !== null && typeof failure === 'object' && failure.code === 'EOF') return 0;
        throw failure;
      }
    },
    write(fd, bytes) {
      if (gone[fd] !== null) throw gone[fd];
      try {
        writeAll(writeSync, descriptors[fd], bytes);
      } catch (failure) {
        if (failure !== null && typeof failure === 'object' && failure.code === 'EPIPE')
          gone[fd] = failure;
        throw failure;
      }
    },
    isCharacterDevice(fd) {
      try {
        return fstatSync(descriptors[fd]).isCharacterDevice();
      } catch {
        return false;
      }
    },
  };
}
