#!/usr/bin/env node
// xyz2geo: Earth-centred X Y Z in a listing to GRS 80 latitude, longitude and height,
// from standard input to standard output, with the native program's bytes, reports and
// exit statuses. Arguments are ignored, as by the native program.
// SPDX-License-Identifier: MIT
import { runCommand } from '../command.js';
import { compiledModule } from '../index.js';

await runCommand(compiledModule);
