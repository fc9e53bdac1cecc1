// xyz2geo for JavaScript in browsers and bundles for them: the program compiled to
// WebAssembly, run on bytes in memory, on callbacks or as a stream, on a Web Worker or
// on the calling thread. Nothing here is Node's: the module and the worker are found
// beside this file by new URL(..., import.meta.url), as bundlers find assets.
// SPDX-License-Identifier: MIT
import { convertOffThread, streamOffThread } from './offthread.js';
import { convertWith, runWith } from './sync.js';

export { ConversionError } from './offthread.js';

export * from './geodesy.js';

const wasmUrl = new URL('./xyz2geo.wasm', import.meta.url);

let compiling = null;
let compiled = null;

// The module, fetched and compiled once per page or worker. Each failure names the URL
// it tried: a bundle that left the file behind answers 404 there.
/** @type {typeof import('./index.js').compiledModule} */
export function compiledModule() {
  if (compiled !== null) return Promise.resolve(compiled);
  if (compiling === null) {
    compiling = (async () => {
      let response;
      try {
        response = await fetch(wasmUrl);
      } catch (error) {
        throw new Error(`xyz2geo: cannot fetch the program at ${wasmUrl}: ${error.message}`);
      }
      if (!response.ok)
        throw new Error(`xyz2geo: cannot fetch the program at ${wasmUrl}: ${response.status} ` +
                        `${response.statusText}`.trimEnd());
      try {
        return await WebAssembly.compile(await response.arrayBuffer());
      } catch (error) {
        throw new Error(`xyz2geo: ${wasmUrl} is not the program's module: ${error.message}`);
      }
    })();
    compiling.then((module) => { compiled = module; }, () => { compiling = null; });
  }
  return compiling;
}

// The module now, if it has been loaded: a browser cannot read a file synchronously.
function loadedModule() {
  if (compiled === null)
    throw new Error('xyz2geo: the program is not loaded yet: await compiledModule() once ' +
                    'before the synchronous calls');
  return compiled;
}

// A Web Worker of worker.js, which reads a Blob itself with FileReaderSync.
const platform = {
  startWorker(onMessage, onFailure) {
    const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
    worker.onmessage = ({ data }) => onMessage(data);
    worker.onerror = (event) => {
      event.preventDefault();
      onFailure(new Error(`xyz2geo: the worker ${event.filename || 'worker.js'} failed: ` +
                          `${event.message || 'it could not start'}`));
    };
    worker.onmessageerror = () => onFailure(new Error('xyz2geo: a message of the worker was lost'));
    return worker;
  },
  longestArray: async () => Number.MAX_SAFE_INTEGER,
  blobInWorker: true,
};

// Runs the program on a whole listing on a Web Worker and gives its standard output, its
// standard error and its exit status (0, 1 or 666).
/** @type {typeof import('./index.js').convert} */
export function convert(input, options) {
  try {
    return convertOffThread(platform, compiledModule, input, options);
  } catch (error) {
    return Promise.reject(error);
  }
}

// convert() on this thread, which it holds until the run ends; after compiledModule().
/** @type {typeof import('./index.js').convertSync} */
export function convertSync(input) {
  return convertWith(loadedModule(), input);
}

// The program as a transform stream of bytes, on a Web Worker; only where the page is
// cross-origin isolated.
/** @type {typeof import('./index.js').stream} */
export function stream() {
  return streamOffThread(platform, compiledModule);
}

// Runs the program on streams given as callbacks, on this thread (see host.js).
/** @type {typeof import('./index.js').run} */
export function run(io) {
  return runWith(compiledModule, io);
}
