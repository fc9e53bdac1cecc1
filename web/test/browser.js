// What the page's test and its screenshot share: a static server of the staged page bound
// to 127.0.0.1, headless Chromium driven through puppeteer-core, the page opened either
// from that server or as a file, and the downloads it makes.
// SPDX-License-Identifier: MIT
import { createServer } from 'node:http';
import { accessSync, constants, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { delimiter, extname, join, resolve, sep } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = fileURLToPath(new URL('.', import.meta.url));

// The folders the test reads, each with a setting in the environment:
//   XYZ2GEO_WEB     the staged page (index.html, its stylesheet and scripts), as a build of
//                   the wasm preset leaves it
//   XYZ2GEO_NATIVE  a native build of the test preset, with the program and the generator
//                   of the knife-edge listing
export const staged = resolve(process.env.XYZ2GEO_WEB ?? join(here, '../../build/wasm/page'));
export const native = resolve(process.env.XYZ2GEO_NATIVE ?? join(here, '../../build/test'));
export const golden = resolve(here, '../../tests/golden');

// The Chromium to run: the setting CHROMIUM, or the first chromium on PATH, as an absolute
// path (puppeteer-core looks for no browser of its own).
export function chromium() {
  if (process.env.CHROMIUM) return resolve(process.env.CHROMIUM);
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    if (folder === '') continue;
    const candidate = resolve(folder, 'chromium');
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error('no chromium on PATH: install the Debian package chromium, or name the '
                  + 'browser in the setting CHROMIUM');
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// The page's own Content-Security-Policy, from the meta element of index.html.
export function pagePolicy(root = staged) {
  let html;
  try {
    html = readFileSync(join(root, 'index.html'), 'utf8');
  } catch (error) {
    throw new Error(`no staged page in ${root} (${error.code}): a build of the wasm preset `
                    + 'stages it, or XYZ2GEO_WEB names another folder');
  }
  const match = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(html);
  if (!match) throw new Error(`${root}/index.html has no Content-Security-Policy meta`);
  return match[1];
}

// Serves the files of root on 127.0.0.1 at a free port, with the policy as the header
// Content-Security-Policy of every response, as the README asks of a server that sends
// one. Resolves to the server; its address() gives the port.
export function serve(root, policy) {
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = resolve(root, `.${path.endsWith('/') ? `${path}index.html` : path}`);
    try {
      if (!file.startsWith(root + sep) || request.method !== 'GET') throw new Error('refused');
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': types[extname(file)] ?? 'application/octet-stream',
        'Content-Security-Policy': policy,
        'Cache-Control': 'no-store',
      });
      response.end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
    }
  });
  return new Promise((done, failed) => {
    server.once('error', failed);
    server.listen(0, '127.0.0.1', () => done(server));
  });
}

// Starts headless Chromium with a profile of its own and no network of its own (no
// background fetches, updates, sync or QUIC, which a closed network refuses), without the
// sandbox only where it cannot run (as root), and with no switch that loosens what a page
// opened as a file may do. Downloads go to a folder of their own, each file named by its
// download's id. The page is at url when served and at fileUrl as a file.
export async function start(root = staged) {
  const profile = mkdtempSync(join(tmpdir(), 'xyz2geo-chromium-'));
  const downloads = mkdtempSync(join(tmpdir(), 'xyz2geo-downloads-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const server = await serve(root, pagePolicy(root));
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: chromium(), ignoreDefaultArgs: true, args: [...args, 'about:blank'],
      pipe: true, defaultViewport: { width: 1000, height: 800 },
    });
  } catch (error) {
    server.close();
    throw error;
  }
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior',
                     { behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true });
  const url = `http://127.0.0.1:${server.address().port}/`;
  return {
    browser, session, url, downloads, fileUrl: pathToFileURL(join(root, 'index.html')).href,
    async close() {
      await browser.close();
      server.close();
      rmSync(profile, { recursive: true, force: true });
      rmSync(downloads, { recursive: true, force: true });
    },
  };
}

// Opens the page, served or as a file (form 'served' or 'file', or the address url), and
// waits until its program is compiled. Every message the page logs as an error (a refused
// resource, a policy violation, an uncaught exception) is kept in page.faults.
export async function open(run, form = 'served', { url, ready = true } = {}) {
  const page = await run.browser.newPage();
  page.faults = [];
  page.on('console', (message) => {
    if (message.type() === 'error') page.faults.push(message.text());
  });
  page.on('pageerror', (error) => page.faults.push(error.message));
  await page.goto(url ?? (form === 'file' ? run.fileUrl : run.url));
  if (ready) await page.waitForSelector('#listing:not([disabled])', { timeout: 10_000 });
  return page;
}

// Runs action (which starts one download in the browser) and resolves to the download's
// suggested name and the path of the downloaded file once it is complete.
export function download(run, action) {
  return new Promise((done, failed) => {
    let name;
    const begin = (event) => {
      name = event.suggestedFilename;
    };
    const progress = (event) => {
      if (event.state === 'inProgress') return;
      run.session.off('Browser.downloadWillBegin', begin);
      run.session.off('Browser.downloadProgress', progress);
      if (event.state === 'completed') done({ name, path: join(run.downloads, event.guid) });
      else failed(new Error(`download ${name}: ${event.state}`));
    };
    run.session.on('Browser.downloadWillBegin', begin);
    run.session.on('Browser.downloadProgress', progress);
    Promise.resolve().then(action).catch(failed);
  });
}

// Waits until the page shows the result of a conversion, and returns what it shows: the
// program's words, the status line, the download's name and the result's heading.
// details(page) gives the rest.
export async function result(page, timeout = 120_000) {
  await page.waitForSelector('#result:not([hidden])', { timeout });
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      words: $('words').hidden ? '' : $('words').textContent,
      status: $('status').textContent,
      name: $('download').getAttribute('download'),
      heading: $('resultTitle').textContent,
    };
  });
}

// What else the page shows after a run: the meaning of its words, the counts, the words
// for a listing without markers and the first bytes shown, the preview of the records,
// and the map's point count and text (null where no map is shown).
export function details(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const shown = (id) => ($(id).closest('[hidden]') ? null : $(id).textContent);
    return {
      meaning: $('meaning').textContent,
      counts: $('counts').textContent,
      empty: shown('emptyWords'),
      firstBytes: shown('firstBytes'),
      preview: shown('previewLines'),
      points: shown('mapCanvas') === null ? null : Number($('mapCanvas').dataset.points),
      drawn: shown('mapCanvas') === null ? null : Number($('mapCanvas').dataset.drawn),
      map: shown('mapSummary'),
    };
  });
}
