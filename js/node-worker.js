// worker.js as a Node worker thread: the task comes from the thread that started it.
// SPDX-License-Identifier: MIT
import { parentPort } from 'node:worker_threads';

import { serve } from './worker.js';

// A worker thread always has its parent's port.
const port = /** @type {import('node:worker_threads').MessagePort} */ (parentPort);

port.once('message', (task) => {
  serve(task, (message, transfer) => port.postMessage(message, transfer));
});
