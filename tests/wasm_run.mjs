// Runs the WebAssembly program named by the first argument on this process's standard
// streams, as the package's command runs its own copy: node wasm_run.mjs PROGRAM.wasm
// SPDX-License-Identifier: MIT
import { readFileSync } from 'node:fs';

import { runCommand } from '../js/command.js';

await runCommand(() => new WebAssembly.Module(readFileSync(process.argv[2])));
