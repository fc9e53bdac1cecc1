// The package as a user gets it: packed, installed from the tarball with no registry
// reachable, run by npx, imported by name, and its types checked by a strict consumer.
// SPDX-License-Identifier: MIT
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { fixtures } from './fixtures.js';

const packageFolder = fileURLToPath(new URL('..', import.meta.url));
const { version } = JSON.parse(readFileSync(join(packageFolder, 'package.json'), 'utf8'));
const tsc = join(packageFolder, 'node_modules', 'typescript', 'bin', 'tsc');

let work;
let consumer;
// npm with a cache of its own and a registry that nothing answers: nothing may need one.
const offline = () => ['--offline', '--no-audit', '--no-fund', '--registry=http://127.0.0.1:9/',
                       `--cache=${join(work, 'cache')}`];

before(() => {
  work = mkdtempSync(join(tmpdir(), 'xyz2geo-package-'));
  execFileSync('npm', ['pack', '--pack-destination', work, ...offline()],
               { cwd: packageFolder, stdio: 'pipe' });
  consumer = join(work, 'consumer');
  mkdirSync(consumer);
  writeFileSync(join(consumer, 'package.json'),
                JSON.stringify({ name: 'consumer', private: true, type: 'module' }));
  execFileSync('npm', ['install', ...offline(), `../xyz2geo-${version}.tgz`],
               { cwd: consumer, stdio: 'pipe' });
});

after(() => rmSync(work, { recursive: true, force: true }));

// What package.json names, with the files that npm always packs; each 0644 but the
// command's script, 0755, whatever the umask of the build and the checkout.
test('the tarball holds the package\'s files and nothing else, with fixed modes', () => {
  const manifest = JSON.parse(readFileSync(join(packageFolder, 'package.json'), 'utf8'));
  const expected = ['LICENSE', 'README.md', 'package.json', ...manifest.files]
    .map((name) => `${name === manifest.bin.xyz2geo ? '-rwxr-xr-x' : '-rw-r--r--'} package/${name}`);
  const listing = execFileSync('tar', ['-tvzf', join(work, `xyz2geo-${version}.tgz`)], { encoding: 'utf8' });
  const members = listing.trim().split('\n').map((line) => {
    const fields = line.split(/\s+/);
    return `${fields[0]} ${fields[fields.length - 1]}`;
  });
  assert.deepEqual(members.sort(), [...new Set(expected)].sort());
});

test('npx runs the installed command with the native bytes and statuses', () => {
  for (const name of ['listing', 'core-stop', 'reader-f6103']) {
    const f = fixtures.find((fixture) => fixture.name === name);
    const result = spawnSync('npx', [...offline(), '--no', 'xyz2geo'], { cwd: consumer, input: f.input });
    assert.deepEqual(result.stdout, f.stdout, `${name}: standard output`);
    assert.deepEqual(result.stderr, f.stderr, `${name}: standard error`);
    assert.equal(result.status, f.shellStatus, `${name}: status`);
  }
});

test('the installed package is imported by its name', () => {
  writeFileSync(join(consumer, 'use.js'), `
    import { convert } from 'xyz2geo';
    import { readFileSync } from 'node:fs';
    const result = await convert(readFileSync(0));
    process.stdout.write(result.stdout);
    process.exitCode = result.status === 0 ? 0 : 1;
  `);
  const f = fixtures.find((fixture) => fixture.name === 'listing');
  const result = spawnSync(process.execPath, ['use.js'], { cwd: consumer, input: f.input });
  assert.equal(result.status, 0, result.stderr.toString());
  assert.deepEqual(result.stdout, f.stdout);
});

test('a strict TypeScript consumer accepts the types', (t) => {
  if (!existsSync(tsc)) {
    t.skip('TypeScript is not installed: npm ci in js/ installs it');
    return;
  }
  writeFileSync(join(consumer, 'consumer.ts'), `
    import { ConversionError, convert, convertSync, run, stream, type Conversion,
             type ProgramStreams } from 'xyz2geo';
    import { Ellipsoid, init, toGeodetic, toGeodeticBatch, type GeodeticBatch } from 'xyz2geo';
    import { runProgram } from 'xyz2geo/host.js';
    import { descriptorStreams } from 'xyz2geo/descriptors.js';

    const result: Conversion = await convert(new TextEncoder().encode(' adjusted point\\n'));
    const bytes: Uint8Array = result.stdout;
    const status: number = result.status + bytes.length;
    await convert(new ArrayBuffer(8));
    await convert(new DataView(new ArrayBuffer(8)));
    await init();
    const point = toGeodetic(4075539.506, 931735.388, 4801629.450, Ellipsoid.grs80());
    const latitudeDeg: number = point.outcome === 'converged' ? point.position.latitudeDeg : 0;
    const batch: GeodeticBatch = toGeodeticBatch(new Float64Array(3), undefined, new Uint8Array(1));
    const bessel: Ellipsoid | null = Ellipsoid.fromInverseFlattening(6377397.155, 299.1528128);
    // @ts-expect-error a position only with a converged outcome
    void point.position.heightM;
    // @ts-expect-error made by its functions only
    void new Ellipsoid();
    const io: ProgramStreams = { read: (view) => view.length - view.length, write: (fd, data) => { void fd; void data; } };
    const streamed: number = await run(io);
    const handed: Conversion = await convert(new Blob([]), { transfer: true });
    const held: Conversion = convertSync(new Uint8Array(0));
    const piped: ReadableStream<Uint8Array> = new Blob([]).stream().pipeThrough(stream());
    const failed = (error: unknown): number => (error instanceof ConversionError ? error.status + error.stderr.length : 0);
    const direct: (module: WebAssembly.Module, io: ProgramStreams) => number = runProgram;
    const own: ProgramStreams = descriptorStreams(0, 1, 2);
    await convert(new SharedArrayBuffer(8));
    // @ts-expect-error a string is no listing's bytes
    await convert('text');
    // @ts-expect-error only standard output and standard error are written
    const wrong: ProgramStreams = { read: () => 0, write: (fd: 0) => { void fd; } };
    export { status, streamed, direct, own, wrong, handed, held, piped, failed, latitudeDeg, batch, bessel };
  `);
  const result = spawnSync(process.execPath, [tsc, '--strict', '--module', 'nodenext',
                                              '--target', 'es2022', '--noEmit', 'consumer.ts'],
                           { cwd: consumer, encoding: 'utf8' });
  assert.equal(result.status, 0, result.stdout + result.stderr);
});
