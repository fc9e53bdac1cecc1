// The globals of a Web Worker that worker.js uses, for the check of the package's .js
// (test/jsconfig.json): TypeScript's lib "webworker" cannot stand beside "dom", which
// browser.js needs.
// SPDX-License-Identifier: MIT
declare class FileReaderSync {
  readAsArrayBuffer(blob: Blob): ArrayBuffer;
}
declare var WorkerGlobalScope: { prototype: object; new (): object };
