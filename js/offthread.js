// The program on a worker, so that the calling thread goes on while it runs: convert()
// and stream(), for every platform; index.js (Node) and browser.js give them the module
// and the way to start a worker.
// SPDX-License-Identifier: MIT
//
// A platform is { startWorker(onMessage, onFailure) -> { postMessage, terminate },
// longestArray() -> Promise of a length, blobInWorker }: blobInWorker says whether the worker reads a Blob itself (a browser's
// FileReaderSync) or takes it through the ring from this thread (Node).
import {
  ABORTED, ENDED, GONE, INPUT_READ, INPUT_SIGNAL, INPUT_STATE, INPUT_WRITTEN, OUTPUT_HELD,
  OUTPUT_STATE, ROOM_WANTED, copyAtRing, distance, ringBytes, sharedMemory,
} from './ring.js';
import { inputBytes } from './sync.js';

// How a run that did not end at the end of its input ended, for stream(): its exit
// status (1 after a failure report, 666 after the stop) and its standard error.
export class ConversionError extends Error {
  /**
   * @param {number} status
   * @param {Uint8Array} stderr
   */
  constructor(status, stderr) {
    const report = new TextDecoder().decode(stderr).trim().replace(/\r\n- /g, ': ');
    super(`xyz2geo: the program ended with status ${status}${report ? `: ${report}` : ''}`);
    this.name = 'ConversionError';
    this.status = status;
    this.stderr = stderr;
  }
}

// One worker running one task: hands each message to onMessage until the run ends, and
// then ends the worker. A worker that fails or stops ends the run with the failure.
class Run {
  #worker;
  #done = false;

  constructor(platform, task, transfer, onMessage, onFailure) {
    this.#worker = platform.startWorker(
      (message) => {
        if (this.#done) return;
        if ('end' in message || 'fault' in message) this.end();
        onMessage(message);
      },
      (error) => {
        if (this.#done) return;
        this.end();
        onFailure(error);
      },
    );
    this.#worker.postMessage(task, transfer);
  }

  // Ends the worker; nothing it posted after is handed on.
  end() {
    this.#done = true;
    this.#worker.terminate();
  }
}

// This thread's side of the ring: puts bytes in as the worker makes room, never waiting
// in Atomics.wait (a browser's main thread may not).
class Feeder {
  /** @type {Int32Array} */
  #control;
  /** @type {Uint8Array} */
  #ring;
  /** @type {((value?: unknown) => void) | null} */
  #room = null;
  #stopped = null;

  /** @param {{ control: Int32Array, ring: Uint8Array }} shared */
  constructor({ control, ring }) {
    this.#control = control;
    this.#ring = ring;
  }

  // Resolves once all of bytes are in the ring; rejects with the run's end if it ends
  // first.
  async put(bytes) {
    const control = this.#control;
    for (let at = 0; at < bytes.length; ) {
      if (this.#stopped !== null) throw this.#stopped;
      const written = Atomics.load(control, INPUT_WRITTEN);
      const read = Atomics.load(control, INPUT_READ);
      const room = ringBytes - distance(written, read);
      if (room === 0) {
        Atomics.store(control, ROOM_WANTED, 1);
        if (Atomics.load(control, INPUT_READ) === read)
          await new Promise((resolve) => { this.#room = resolve; });
        continue;
      }
      const count = Math.min(room, bytes.length - at);
      copyAtRing(this.#ring, written, bytes, at, count, true);
      Atomics.store(control, INPUT_WRITTEN, (written + count) | 0);
      this.#signal();
      at += count;
    }
  }

  // The end of the input, or (ABORTED) a failure of it, which the program reads as a
  // failed read.
  end(state = ENDED) {
    Atomics.store(this.#control, INPUT_STATE, state);
    this.#signal();
  }

  // The worker has taken bytes from a full ring.
  room() {
    this.#room?.();
    this.#room = null;
  }

  // The run has ended: a put waiting for room, and every later one, rejects with reason.
  stop(reason) {
    this.#stopped = reason;
    this.room();
  }

  #signal() {
    Atomics.add(this.#control, INPUT_SIGNAL, 1);
    Atomics.notify(this.#control, INPUT_SIGNAL);
  }
}

// Standard output kept whole on this thread, as the worker posts it: in a
// WebAssembly.Memory, which grows in place (its buffer is reserved whole at the start),
// so that the output is never copied from a smaller buffer to a larger one and is held
// once; where no such memory can be had, in pieces joined at the end. The output is a
// plain Uint8Array: its buffer neither shared nor resizable, as every API takes it.
const pageBytes = 1 << 16;
const mostPages = 65536;

class Held {
  /** @type {WebAssembly.Memory | null} */
  #memory = null;
  #pieces = [];
  length = 0;

  // most: the length of the engine's longest Uint8Array.
  constructor(most) {
    this.most = most;
    try {
      this.#memory = new WebAssembly.Memory({ initial: 0, maximum: mostPages });
    } catch {
      // no reservation: pieces
    }
  }

  add(piece) {
    const length = this.length + piece.length;
    if (length > this.most)
      throw new RangeError(`xyz2geo: the output passes ${this.most} bytes, the length of the ` +
                           'longest Uint8Array of this engine; convert() gives the output in ' +
                           'one, run() gives it to a write() of your own');
    if (this.#memory === null) {
      this.#pieces.push(piece);
    } else {
      const pages = Math.ceil(length / pageBytes) - this.#memory.buffer.byteLength / pageBytes;
      if (pages > 0) {
        if (length > mostPages * pageBytes)
          throw new RangeError(`xyz2geo: the output is larger than ${mostPages * pageBytes / 2 ** 30} ` +
                               'GiB, the most that convert() holds; stream() gives it in pieces');
        this.#memory.grow(pages);
      }
      new Uint8Array(this.#memory.buffer, this.length, piece.length).set(piece);
    }
    this.length = length;
  }

  whole() {
    if (this.#memory !== null) return new Uint8Array(this.#memory.buffer, 0, this.length);
    const all = new Uint8Array(this.length);
    let at = 0;
    for (const piece of this.#pieces) {
      all.set(piece, at);
      at += piece.length;
    }
    return all;
  }
}

const endedEarly = () => new Error('xyz2geo: the program ended before the end of its input');

// Runs the program on a whole listing on a worker. The input is taken as it is at the
// call: its bytes are copied before this returns, or with { transfer: true } the buffer
// that it fills is handed to the worker (and detached here). A Blob or File is read in
// slices.
export function convertOffThread(platform, loading, input, options) {
  const transfer = options?.transfer === true;
  /** @type {{ input: any, shared?: any, module?: WebAssembly.Module }} */
  let task;
  let handed = [];
  let blob = null;
  if (typeof Blob === 'function' && input instanceof Blob) {
    blob = input;
    task = platform.blobInWorker ? { input: { blob } } : { input: 'ring', shared: sharedMemory() };
  } else {
    let bytes = inputBytes(input);
    // Only a buffer that the input fills is handed over: a Buffer of Node's pool, or a
    // view of part of a buffer, shares it with other data. (new Uint8Array copies, where
    // a Buffer's slice would not.)
    const whole = bytes.buffer instanceof ArrayBuffer && bytes.byteOffset === 0 &&
                  bytes.byteLength === bytes.buffer.byteLength;
    // structuredClone moves the buffer at once, without a copy, and detaches it here.
    bytes = transfer && whole ? structuredClone(bytes, { transfer: [bytes.buffer] })
                              : new Uint8Array(bytes);
    task = { input: { bytes } };
    handed = [bytes.buffer];
  }
  return Promise.all([loading(), platform.longestArray()]).then(([module, most]) => new Promise((resolve, reject) => {
    task.module = module;
    const feeder = task.input === 'ring' ? new Feeder(task.shared) : null;
    const stdout = new Held(most);
    const fail = (error) => {
      feeder?.stop(error);
      reject(error);
    };
    const run = new Run(platform, task, handed, (message) => {
      if ('output' in message) {
        try {
          stdout.add(message.output);
        } catch (error) {
          run.end();
          fail(error);
        }
      } else if ('room' in message) {
        /** @type {Feeder} */ (feeder).room();
      } else if ('end' in message) {
        feeder?.stop(endedEarly());
        resolve({ stdout: stdout.whole(), stderr: message.end.stderr, status: message.end.status });
      } else if ('fault' in message) {
        fail(message.fault);
      }
    }, fail);
    if (feeder !== null) feed(feeder, /** @type {Blob} */ (blob).stream());
  }));
}

// Puts the chunks of a ReadableStream of bytes into the ring, and then its end, or its
// failure as a failed read.
async function feed(feeder, source) {
  const reader = source.getReader();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      await feeder.put(value);
    }
    feeder.end();
  } catch {
    feeder.end(ABORTED);
    reader.cancel().catch(() => {});
  }
}

// A transform stream of bytes ({ writable, readable }, as CompressionStream is) that runs
// the program on a worker: what is written to writable is its standard input, what is
// read from readable its standard output. The worker waits for input while none has come
// and for the consumer while output it has posted is not taken, so that memory stays
// bounded whatever the sizes. The readable side closes when the program ends at the end
// of its input, and errors with a ConversionError (its status and standard error) when
// it ends otherwise, after the output it wrote; a writable side aborted is a failed read
// for the program, a readable side cancelled a pipe whose reader has gone.
export function streamOffThread(platform, loading) {
  if (typeof SharedArrayBuffer !== 'function' || globalThis.crossOriginIsolated === false)
    throw new Error('xyz2geo: stream() needs SharedArrayBuffer and Atomics.wait in a worker, ' +
                    'which a browser gives only to a cross-origin isolated page: serve it ' +
                    'with Cross-Origin-Opener-Policy: same-origin and ' +
                    'Cross-Origin-Embedder-Policy: require-corp (convert() needs neither)');
  const shared = sharedMemory();
  const { control } = shared;
  const feeder = new Feeder(shared);
  const pieces = [];
  let outcome = null; // null while the program runs; then { end } or { fault }
  let wake = null;
  const woken = () => {
    wake?.();
    wake = null;
  };
  const fail = (error) => {
    outcome ??= { fault: error };
    feeder.stop(error);
    woken();
  };

  const started = loading().then((module) => {
    new Run(platform, { module, input: 'ring', shared, paced: true }, [], (message) => {
      if ('output' in message) {
        if (Atomics.load(control, OUTPUT_STATE) !== GONE) pieces.push(message.output);
        woken();
      } else if ('room' in message) {
        feeder.room();
      } else if ('end' in message) {
        const { status, stderr } = message.end;
        outcome = { end: message.end };
        feeder.stop(status === 0 ? endedEarly() : new ConversionError(status, stderr));
        woken();
      } else if ('fault' in message) {
        fail(message.fault);
      }
    }, fail);
  });
  started.catch(fail);

  // Gives the consumer the next piece, waiting for one; at the run's end, the end.
  const pull = async (controller) => {
    for (;;) {
      if (pieces.length > 0) {
        const piece = pieces.shift();
        controller.enqueue(piece);
        Atomics.sub(control, OUTPUT_HELD, piece.length);
        Atomics.notify(control, OUTPUT_HELD);
        return;
      }
      if (outcome !== null) {
        if ('fault' in outcome) controller.error(outcome.fault);
        else if (outcome.end.status === 0) controller.close();
        else controller.error(new ConversionError(outcome.end.status, outcome.end.stderr));
        return;
      }
      await new Promise((resolve) => { wake = resolve; });
    }
  };
  const readable = new ReadableStream({
    pull,
    cancel() {
      Atomics.store(control, OUTPUT_STATE, GONE);
      Atomics.notify(control, OUTPUT_HELD);
      pieces.length = 0;
    },
  }, { highWaterMark: 0 });

  const writable = new WritableStream({
    async write(chunk) {
      let bytes;
      try {
        bytes = inputBytes(chunk, 'stream()');
      } catch (error) {
        // The stream errors, and for the program its input has failed.
        feeder.end(ABORTED);
        throw error;
      }
      await started;
      await feeder.put(bytes);
    },
    close() {
      feeder.end();
    },
    abort() {
      feeder.end(ABORTED);
    },
  });
  return { writable, readable };
}
