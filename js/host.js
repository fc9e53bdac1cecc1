// The host of xyz2geo.wasm: the six WASI calls the program makes, over three callbacks.
// SPDX-License-Identifier: MIT
//
// The same file serves Node, browsers and workers: no import, no Node-only API. The
// program reads standard input through fd_read, writes standard output and standard
// error through fd_write, asks for the kinds of its standard streams through
// fd_filestat_get and ends through proc_exit; fd_seek and fd_close belong to the C
// library's streams, which the program never opens, and refuse.

// WASI's error numbers (wasi_snapshot_preview1), and the one for each name that a
// callback may give a failure.
const ERRNO_SUCCESS = 0;
const ERRNO_BADF = 8;
const ERRNO_IO = 29;
const ERRNO_SPIPE = 70;
// EAGAIN and EINTR are not among them: a synchronous callback that has nothing to give
// yet waits itself, and no signal interrupts it, so a callback that throws them has
// failed as with any other code (EIO), rather than being called again without end.
const errnoByCode = {
  EACCES: 2,
  EBADF: ERRNO_BADF,
  EDQUOT: 19,
  EFBIG: 22,
  EIO: ERRNO_IO,
  ENOSPC: 51,
  EPERM: 63,
  EPIPE: 64,
};

const FILETYPE_CHARACTER_DEVICE = 2;
const FILETYPE_UNKNOWN = 0;
const FILESTAT_SIZE = 64;
const FILESTAT_FILETYPE = 16;

// The WASI error number of a failure thrown by a callback: the one its code names, or
// EIO for a code of any other name. What has no code, or a code that is no name (a
// number, say), is no failure of the stream but a fault of the callback, and goes on
// through the run to the caller.
function errnoOf(error) {
  const code = error !== null && typeof error === 'object' ? error.code : undefined;
  if (typeof code !== 'string') throw error;
  return Object.prototype.hasOwnProperty.call(errnoByCode, code) ? errnoByCode[code] : ERRNO_IO;
}

// A callback that returns a Promise (an async function, say) would do its work after
// the program had moved on and reused the memory it was given: refused, as the fault of
// the callback that it is.
function isThenable(value) {
  return value !== null && (typeof value === 'object' || typeof value === 'function') &&
         typeof value.then === 'function';
}

function notSynchronous(name) {
  return new TypeError(`xyz2geo: the callbacks of run() are synchronous: ${name}() returned ` +
                       'a Promise; for a stream use stream()');
}

// Thrown through the module by proc_exit, and caught where the run started.
class ProgramExit {
  constructor(status) {
    this.status = status;
  }
}

// An instance of the program, or an Error with the code ENOMEM where the engine cannot
// reserve its memory (as under an address-space limit): the engine's RangeError says only
// "Out of memory".
function instantiate(module, wasi) {
  try {
    return new WebAssembly.Instance(module, { wasi_snapshot_preview1: wasi });
  } catch (error) {
    if (!(error instanceof RangeError)) throw error;
    throw Object.assign(new RangeError(`xyz2geo: the program could not get its memory ` +
                                       `(${error.message})`, { cause: error }), { code: 'ENOMEM' });
  }
}

// Runs one instance of the program to its end and returns its exit status (0, 1, 666).
//   module: a compiled WebAssembly.Module of xyz2geo.wasm
//   io.read(view: Uint8Array) -> number: synchronous; copies up to view.length bytes of
//       standard input into view and returns how many; 0 means end of input. May throw
//       an Error whose .code names the failure (e.g. 'EIO').
//   io.write(fd: 1 | 2, bytes: Uint8Array) -> void: synchronous; bytes is valid only
//       during the call (copy it to keep it). Throws an Error whose .code is 'ENOSPC',
//       'EDQUOT', 'EFBIG', 'EACCES', 'EPERM', 'EPIPE', ... when the write fails; the
//       program then reacts as on Linux (any other name counts as EIO; an error without
//       a code, or with one that is not a string, ends the run and is thrown to the
//       caller).
//   io.isCharacterDevice?(fd: 0 | 1 | 2) -> boolean: optional, false by default.
// A callback that returns a Promise or another thenable ends the run with a TypeError.
// A trap of the module (a fault of the program) is thrown as the WebAssembly.RuntimeError;
// an instance that cannot get its memory, as a RangeError with the code ENOMEM.
/** @type {typeof import('./host.js').runProgram} */
export function runProgram(module, io) {
  let memory = null;
  // Views of the memory, made again only when a growth of it has detached the old ones:
  // a new view per call costs more than the call's own work.
  let bytes = new Uint8Array(0);
  let words = new DataView(new ArrayBuffer(0));
  const views = () => {
    if (bytes.buffer !== memory.buffer) {
      bytes = new Uint8Array(memory.buffer);
      words = new DataView(memory.buffer);
    }
  };

  // Moves the bytes of each buffer of an I/O vector in turn with move(fd, view), which
  // returns how many it moved, and stores their sum at resultPointer, as readv and
  // writev do: a buffer that moves less than its length ends the call, and so does a
  // failure after some bytes moved, which the next call meets again.
  const eachBuffer = (fd, iovs, iovsLength, resultPointer, move) => {
    views();
    let total = 0;
    try {
      for (let i = 0; i < iovsLength; ++i) {
        const base = words.getUint32(iovs + 8 * i, true);
        const length = words.getUint32(iovs + 8 * i + 4, true);
        if (length === 0) continue;
        const n = move(fd, bytes.subarray(base, base + length));
        total += n;
        if (n < length) break;
      }
    } catch (error) {
      const errno = errnoOf(error);
      if (total === 0) return errno;
    }
    words.setUint32(resultPointer, total, true);
    return ERRNO_SUCCESS;
  };
  const readInto = (fd, view) => {
    const n = io.read(view);
    if (isThenable(n)) throw notSynchronous('read');
    if (!Number.isInteger(n) || n < 0 || n > view.length)
      throw new RangeError(`xyz2geo: read() returned ${n} for a view of ${view.length} bytes`);
    return n;
  };
  const writeFrom = (fd, view) => {
    if (isThenable(io.write(fd, view))) throw notSynchronous('write');
    return view.length;
  };

  const wasi = {
    // Reads into the buffers of the vector in turn.
    fd_read(fd, iovs, iovsLength, readPointer) {
      if (fd !== 0) return ERRNO_BADF;
      return eachBuffer(fd, iovs, iovsLength, readPointer, readInto);
    },

    // Hands each buffer of the vector to io.write whole.
    fd_write(fd, iovs, iovsLength, writtenPointer) {
      if (fd !== 1 && fd !== 2) return ERRNO_BADF;
      return eachBuffer(fd, iovs, iovsLength, writtenPointer, writeFrom);
    },

    // Only the kind of file is known: a character device or not.
    fd_filestat_get(fd, statPointer) {
      if (fd !== 0 && fd !== 1 && fd !== 2) return ERRNO_BADF;
      const device = typeof io.isCharacterDevice === 'function' && io.isCharacterDevice(fd) === true;
      views();
      bytes.fill(0, statPointer, statPointer + FILESTAT_SIZE);
      words.setUint8(statPointer + FILESTAT_FILETYPE,
                     device ? FILETYPE_CHARACTER_DEVICE : FILETYPE_UNKNOWN);
      return ERRNO_SUCCESS;
    },

    fd_seek(fd) {
      return fd <= 2 ? ERRNO_SPIPE : ERRNO_BADF;
    },

    fd_close() {
      return ERRNO_BADF;
    },

    proc_exit(status) {
      throw new ProgramExit(status >>> 0);
    },
  };

  const instance = instantiate(module, wasi);
  memory = instance.exports.memory;
  try {
    /** @type {() => void} */ (instance.exports._start)();
  } catch (thrown) {
    if (thrown instanceof ProgramExit) return thrown.status;
    throw thrown;
  }
  return 0;
}
