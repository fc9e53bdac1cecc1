// The golden fixtures of the repository: input, standard output, standard error and the
// status of each, as the native program gives them.
// SPDX-License-Identifier: MIT
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

// The tests run on the package as the build stages it (build/wasm/npm for the presets);
// the fixtures are the source tree's, which ctest names in XYZ2GEO_SOURCE.
export const repository = `${process.env.XYZ2GEO_SOURCE ??
                            fileURLToPath(new URL('../../../../', import.meta.url))}/`;
export const command = fileURLToPath(new URL('../bin/xyz2geo.js', import.meta.url));

function optional(path) {
  return existsSync(path) ? readFileSync(path) : Buffer.alloc(0);
}

// The fixtures store the status as a POSIX shell sees it: 666 as 154.
export const fixtures = [
  ...readdirSync(`${repository}tests/golden`)
    .filter((file) => file.endsWith('.in'))
    .map((file) => `${repository}tests/golden/${file.slice(0, -3)}`),
  `${repository}examples/listing`,
].map((base) => {
  const shellStatus = existsSync(`${base}.status`)
    ? Number(readFileSync(`${base}.status`, 'utf8').trim())
    : 0;
  return {
    name: base.slice(base.lastIndexOf('/') + 1),
    input: readFileSync(`${base}.in`),
    stdout: optional(`${base}.out`),
    stderr: optional(`${base}.err`),
    shellStatus,
    status: shellStatus === 154 ? 666 : shellStatus,
  };
});

// A reader over bytes in memory that gives at most `most` bytes a call, so that the
// program meets short reads.
export function memoryInput(bytes, most = Infinity) {
  let position = 0;
  return (view) => {
    const n = Math.min(view.length, most, bytes.length - position);
    view.set(bytes.subarray(position, position + n));
    position += n;
    return n;
  };
}

export function concat(pieces) {
  return Buffer.concat(pieces.map((piece) => Buffer.from(piece)));
}
