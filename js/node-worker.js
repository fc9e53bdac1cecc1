// worker.js as a Node worker thread: the task comes from the thread that started it.
// SPDX-License-Identifier: MIT
import { parentPort } from 'node:worker_threads';

import { serve } from './worker.js';

parentPort.once('message', (task) => {
  serve(task, (message, transfer) => parentPort.postMessage(message, transfer));
});
