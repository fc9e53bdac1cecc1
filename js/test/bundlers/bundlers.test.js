// The npm package in a browser app bundled by esbuild, webpack 5 and vite, each with its
// defaults (esbuild as the package's README tells its users): each bundle served on
// 127.0.0.1 under the page's Content-Security-Policy and run in headless Chromium.
// SPDX-License-Identifier: MIT
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { accessSync, constants, copyFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync,
  rmSync, writeFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { delimiter, extname, join, resolve, sep } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = fileURLToPath(new URL('.', import.meta.url));
const repository = resolve(here, '../../..');
const { version } = JSON.parse(readFileSync(join(repository, 'js/package.json'), 'utf8'));
const tools = join(here, 'node_modules');

// The package as a user downloads it: the tarball of the wasm-package workflow, or the
// one that the setting XYZ2GEO_TARBALL names.
const tarball = resolve(process.env.XYZ2GEO_TARBALL ?? join(repository, `build/xyz2geo-${version}.tgz`));

// What the app shows: the program's status and output from convert(), the output from
// stream() where the page is cross-origin isolated, toGeodetic's result, and convert()
// of a Blob.
const output = `adjusted point${' '.repeat(65)}\r\n` +
               `${' '.repeat(33)}49084203835N012523883148E 668964\r\n` +
               `${' '.repeat(33)}37273685367N122062235315W-302496\r\n`;
const refusal = 'error: xyz2geo: stream() needs SharedArrayBuffer and Atomics.wait in a worker, ' +
                'which a browser gives only to a cross-origin isolated page: serve it with ' +
                'Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: ' +
                'require-corp (convert() needs neither)';

// The page's own policy (web/index.html), which the package must work under, with the
// two directives that a package served from a web site needs where the page, opened from
// the disk, has its program inline and its worker from a blob: address: the module
// fetched and the worker started from the site's own origin.
const pagePolicy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/
  .exec(readFileSync(join(repository, 'web/index.html'), 'utf8'))[1];
const directives = new Map(pagePolicy.split(';').map((d) => d.trim().split(/\s+/))
  .map(([name, ...values]) => [name, values.join(' ')]));
directives.set('connect-src', "'self'").set('worker-src', "'self'");
const policy = [...directives].map(([name, values]) => `${name} ${values}`).join('; ');

const work = mkdtempSync(join(tmpdir(), 'xyz2geo-bundlers-'));
let browser;
let profile;

// The Chromium to run: the setting CHROMIUM, or the first chromium on PATH.
function chromium() {
  if (process.env.CHROMIUM) return resolve(process.env.CHROMIUM);
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    const candidate = resolve(folder || '.', 'chromium');
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error('no chromium on PATH: install the Debian package chromium, or name the ' +
                  'browser in the setting CHROMIUM');
}

before(async () => {
  profile = mkdtempSync(join(tmpdir(), 'xyz2geo-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: chromium(), ignoreDefaultArgs: true,
                                     args: [...args, 'about:blank'], pipe: true });
});

after(async () => {
  await browser?.close();
  rmSync(profile, { recursive: true, force: true });
  rmSync(work, { recursive: true, force: true });
});

// A folder for one bundler: the app, and the package installed from the tarball.
function project(name) {
  const folder = join(work, name);
  mkdirSync(join(folder, 'node_modules/xyz2geo'), { recursive: true });
  execFileSync('tar', ['-xzf', tarball, '-C', join(folder, 'node_modules/xyz2geo'),
                       '--strip-components=1']);
  cpSync(join(here, 'app'), folder, { recursive: true });
  return folder;
}

// Runs a bundler's command of tools in cwd: a script with this Node, esbuild's own program
// as it is.
function bundle(tool, args, cwd) {
  const command = join(tools, tool);
  if (tool.startsWith('esbuild/')) execFileSync(command, args, { cwd, stdio: 'pipe' });
  else execFileSync(process.execPath, [command, ...args], { cwd, stdio: 'pipe' });
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// Serves root on 127.0.0.1 under the page's policy, cross-origin isolated or not; the
// files that refuse names answer 404.
function serve(root, { isolated, refuse = [] }) {
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = resolve(root, `.${path.endsWith('/') ? `${path}index.html` : path}`);
    try {
      if (!file.startsWith(root + sep) || refuse.includes(path)) throw new Error('refused');
      const body = await readFile(file);
      const headers = { 'Content-Type': types[extname(file)] ?? 'application/octet-stream',
                        'Content-Security-Policy': policy, 'Cache-Control': 'no-store' };
      if (isolated) {
        headers['Cross-Origin-Opener-Policy'] = 'same-origin';
        headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
      }
      response.writeHead(200, headers);
      response.end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
    }
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

// Opens the app served from root and gives what it shows, and every error it logged.
async function results(root, options) {
  const server = await serve(root, options);
  const page = await browser.newPage();
  const faults = [];
  page.on('console', (message) => {
    if (message.type() === 'error') faults.push(message.text());
  });
  page.on('pageerror', (error) => faults.push(error.message));
  try {
    const url = `http://127.0.0.1:${server.address().port}/`;
    await page.goto(url);
    try {
      await page.waitForFunction(() => window.results !== undefined, { timeout: 30_000 });
    } catch (error) {
      throw new Error(`${error.message}; the page logged ${JSON.stringify(faults)}`);
    }
    return { url, shown: await page.evaluate(() => window.results), faults };
  } finally {
    await page.close();
    server.close();
  }
}

// What toGeodetic gives in Node, from the package as installed in folder.
async function point(folder) {
  const { init, toGeodetic } = await import(join(folder, 'node_modules/xyz2geo/index.js'));
  await init();
  return JSON.stringify(toGeodetic(4075539.506, 931735.388, 4801629.450));
}

// The app of a bundle, isolated and not: convert() of bytes and of a Blob and toGeodetic
// everywhere, stream() where isolated.
async function check(folder, root) {
  const position = await point(folder);
  assert.match(position, /"outcome":"converged"/);
  const isolated = await results(root, { isolated: true });
  assert.deepEqual(isolated.shown, [`0:${output}`, output, position, `0:${output}`]);
  assert.deepEqual(isolated.faults, []);
  const plain = await results(root, { isolated: false });
  assert.deepEqual(plain.shown, [`0:${output}`, refusal, position, `0:${output}`]);
  assert.deepEqual(plain.faults, []);
}

const page = (script) => `<!doctype html>\n<meta charset="utf-8">\n<title>app</title>\n${script}\n`;

test('esbuild --format=esm, with the modules and the worker beside the bundle', async () => {
  const folder = project('esbuild');
  // As the README says: the worker bundled beside the app, the module copied there.
  bundle('esbuild/bin/esbuild', ['main.js', 'worker=node_modules/xyz2geo/worker.js', '--bundle',
                                 '--format=esm', '--outdir=dist'], folder);
  for (const module of ['xyz2geo.wasm', 'xyz2geo-geodesy.wasm'])
    copyFileSync(join(folder, 'node_modules/xyz2geo', module), join(folder, 'dist', module));
  writeFileSync(join(folder, 'dist/index.html'), page('<script type="module" src="main.js"></script>'));
  await check(folder, join(folder, 'dist'));

  // The module left behind: the error names the URL that answered 404.
  const missing = await results(join(folder, 'dist'), { isolated: false, refuse: ['/xyz2geo.wasm'] });
  const tried = `${missing.url}xyz2geo.wasm`;
  assert.deepEqual(missing.shown.slice(0, 2),
                   [`error: xyz2geo: cannot fetch the program at ${tried}: 404 Not Found`, refusal]);
});

test('webpack 5 with no configuration', async () => {
  const folder = project('webpack');
  mkdirSync(join(folder, 'src'));
  copyFileSync(join(folder, 'main.js'), join(folder, 'src/index.js'));
  bundle('webpack-cli/bin/cli.js', [], folder);
  writeFileSync(join(folder, 'dist/index.html'), page('<script src="main.js"></script>'));
  await check(folder, join(folder, 'dist'));
});

test('vite build with no configuration', async () => {
  const folder = project('vite');
  writeFileSync(join(folder, 'index.html'), page('<script type="module" src="/main.js"></script>'));
  bundle('vite/bin/vite.js', ['build'], folder);
  await check(folder, join(folder, 'dist'));
});
