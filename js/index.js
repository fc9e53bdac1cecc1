// xyz2geo for JavaScript in Node: the program compiled to WebAssembly, run on bytes in
// memory, on callbacks or as a stream, on a worker thread or on the calling thread.
// SPDX-License-Identifier: MIT
import { readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { Worker } from 'node:worker_threads';

import { convertOffThread, streamOffThread } from './offthread.js';
import { convertWith, runWith } from './sync.js';

export { ConversionError } from './offthread.js';

export * from './geodesy.js';

const wasmUrl = new URL('./xyz2geo.wasm', import.meta.url);

let compiling = null;
let compiled = null;

const unreadable = (error) =>
  new Error(`xyz2geo: cannot read the program ${fileURLToPath(wasmUrl)}: ${error.message}`);

// The module, compiled once per process from the file beside this one.
/** @type {typeof import('./index.js').compiledModule} */
export function compiledModule() {
  if (compiled !== null) return Promise.resolve(compiled);
  if (compiling === null) {
    compiling = readFile(wasmUrl).then(WebAssembly.compile, (error) => {
      throw unreadable(error);
    });
    compiling.then((module) => { compiled = module; }, () => { compiling = null; });
  }
  return compiling;
}

// The module now: compiled on this thread if no compilation has finished yet.
function loadedModule() {
  if (compiled === null) {
    let bytes;
    try {
      bytes = readFileSync(wasmUrl);
    } catch (error) {
      throw unreadable(error);
    }
    compiled = new WebAssembly.Module(bytes);
  }
  return compiled;
}

// Node's longest Uint8Array, from node:buffer (2^32 bytes in Node 18 to 21).
const nodeBuffer = 'node:buffer';

// Node's worker threads, and a Blob read through the ring (Node has no FileReaderSync).
// The worker takes the process's options but --input-type, which only a script given as
// text may have.
const platform = {
  startWorker(onMessage, onFailure) {
    const execArgv = process.execArgv.filter((option) => !option.startsWith('--input-type'));
    const worker = new Worker(new URL('./node-worker.js', import.meta.url), { execArgv });
    worker.on('message', onMessage);
    worker.on('error', onFailure);
    worker.on('exit', (code) => {
      onFailure(new Error(`xyz2geo: the worker thread stopped (exit code ${code}) before the run ended`));
    });
    return worker;
  },
  longestArray: async () => (await import(nodeBuffer)).constants.MAX_LENGTH,
  blobInWorker: false,
};

// Runs the program on a whole listing on a worker thread and gives its standard output,
// its standard error and its exit status (0, 1 or 666).
/** @type {typeof import('./index.js').convert} */
export function convert(input, options) {
  try {
    return convertOffThread(platform, compiledModule, input, options);
  } catch (error) {
    return Promise.reject(error);
  }
}

// convert() on this thread, which it holds until the run ends.
/** @type {typeof import('./index.js').convertSync} */
export function convertSync(input) {
  return convertWith(loadedModule(), input);
}

// The program as a transform stream of bytes, on a worker thread.
/** @type {typeof import('./index.js').stream} */
export function stream() {
  return streamOffThread(platform, compiledModule);
}

// Runs the program on streams given as callbacks, on this thread (see host.js).
/** @type {typeof import('./index.js').run} */
export function run(io) {
  return runWith(compiledModule, io);
}
