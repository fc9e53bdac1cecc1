// The host in front of worker.js in the text that the page starts as a worker
// (makeScripts.js): the package's host.js with its export made a plain declaration, so
// a global of the type that the package's host.d.ts declares.
// SPDX-License-Identifier: MIT
declare const runProgram: typeof import('../js/host.js').runProgram;
