// The page in headless Chromium, opened as a file and served: listings chosen by keyboard,
// by the file input and by a drop, each compared with what the native program writes, the
// outcome, counts, preview and map the page shows, and a stop.
// SPDX-License-Identifier: MIT
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  closeSync, copyFileSync, createReadStream, existsSync, mkdirSync, mkdtempSync, openSync, readdirSync,
  readFileSync, rmSync, truncateSync, writeFileSync, writeSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { details, download, golden, native, open, result, staged, start } from './browser.js';

const work = mkdtempSync(join(tmpdir(), 'xyz2geo-page-'));
const example = join(golden, '../../examples/listing.in');
let run;

before(async () => {
  run = await start();
});

after(async () => {
  await run?.close();
  rmSync(work, { recursive: true, force: true });
});

// Runs the native program on the listing at path; its standard output goes to a file.
// Returns that file's path and the program's status.
function nativeRun(path) {
  const output = `${path}.native`;
  const input = openSync(path, 'r');
  const out = openSync(output, 'w');
  try {
    const { status, error } = spawnSync(join(native, 'xyz2geo'), { stdio: [input, out, 'pipe'] });
    if (error) throw new Error(`${native}/xyz2geo: ${error.message} (a build of the test preset makes it)`);
    return { output, status };
  } finally {
    closeSync(input);
    closeSync(out);
  }
}

async function sha256(path) {
  const hash = createHash('sha256');
  for await (const chunk of createReadStream(path)) hash.update(chunk);
  return hash.digest('hex');
}

// The page logged no error: no resource or policy refused, no exception.
function assertNoFaults(page) {
  assert.deepEqual(page.faults, []);
}

// The records of an output as the program wrote them: the text between its line ends,
// the bytes of a new page and empty lines left out.
function records(bytes) {
  return bytes.toString('latin1').split(/\r\n?|\n/).filter((line) => /[^\f\b ]/.test(line));
}

for (const form of ['file', 'served']) {
  test(`${form}: a listing chosen and downloaded by keyboard gives the native program's bytes`, async () => {
    const listing = join(work, 'knife-edges.in');
    const generator = join(native, 'tests/math/knife_edges');
    const made = spawnSync(generator, ['20000'], { maxBuffer: 1 << 26 });
    if (made.error || made.status !== 0) {
      throw new Error(`${generator} 20000 failed: ${made.error?.message ?? made.stderr}`);
    }
    writeFileSync(listing, made.stdout);
    const expected = nativeRun(listing);
    assert.equal(expected.status, 0);

    const page = await open(run, form);
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'listing');
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.keyboard.press('Space')]);
    await chooser.accept([listing]);
    assert.deepEqual(await result(page), {
      words: '', status: 'Status 0', name: 'knife-edges.in.out', heading: 'Result for knife-edges.in',
    });
    // The preview of the records comes first, then the download.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'previewLines');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'download');
    const got = await download(run, () => page.keyboard.press('Enter'));
    assert.equal(got.name, 'knife-edges.in.out');
    assert.ok(readFileSync(got.path).equals(readFileSync(expected.output)),
              'the download differs from the native program\'s output');
    assertNoFaults(page);
    await page.close();
  });
}

// The example listing: its counts, every record in the preview, and its twelve points on
// the map, framed on them, each shown with its marker line when pointed at or stepped to.
test('file: the example listing\'s counts, preview and map', async () => {
  const page = await open(run, 'file');
  await (await page.$('#listing')).uploadFile(example);
  assert.deepEqual(await result(page), {
    words: '', status: 'Status 0', name: 'listing.in.out', heading: 'Result for listing.in',
  });
  const expected = readFileSync(nativeRun(copy(example)).output);
  const shown = await details(page);
  assert.equal(shown.counts, '6 markers, 12 result lines, no field written as asterisks.');
  assert.equal(shown.empty, null);
  assert.equal(shown.preview, records(expected).join('\n'));
  assert.equal(shown.points, 12);
  assert.equal(shown.map, '12 points on the map (5 drawn, one where several overlap), '
    + 'from 33° 27′ 00.42923″ S to 47° 48′ 04.44441″ N in latitude and from '
    + '105° 15′ 40.04357″ W to 079° 52′ 26.84421″ E in longitude.');

  // Framed: every point inside the map, and the points reach across most of it one way.
  const frame = await page.evaluate(() => {
    document.getElementById('mapCanvas').scrollIntoView();
    const box = document.getElementById('mapCanvas').getBoundingClientRect();
    return { width: box.width, height: box.height, xs: [...shown.xs], ys: [...shown.ys], left: box.left, top: box.top };
  });
  for (const [x, y] of frame.xs.map((x, i) => [x, frame.ys[i]])) {
    assert.ok(x > 0 && x < frame.width && y > 0 && y < frame.height, `a point outside the map: ${x}, ${y}`);
  }
  const across = (values, size) => (Math.max(...values) - Math.min(...values)) / size;
  assert.ok(Math.max(across(frame.xs, frame.width), across(frame.ys, frame.height)) > 0.75,
            'the map is not framed on its points');

  // The first point, pointed at; the last, by keyboard.
  await page.mouse.move(frame.left + frame.xs[0], frame.top + frame.ys[0]);
  await page.waitForFunction(() => document.getElementById('mapPoint').textContent !== '');
  assert.equal(await page.$eval('#mapPoint', (e) => e.textContent),
               ' station 1001  HOCHKOGEL           adjusted point\n'
               + '47° 48′ 04.44421″ N, 013° 02′ 44.44381″ E, height 1288.413 m');
  await page.focus('#mapCanvas');
  await page.keyboard.press('End');
  await page.waitForFunction(() => document.getElementById('mapPoint').textContent.includes('SNTG'));
  assert.equal(await page.$eval('#mapPoint', (e) => e.textContent),
               ' station 9003  SNTG  Chile         adjusted point\n'
               + '33° 27′ 00.42923″ S, 070° 39′ 47.95754″ W, height 714.220 m');
  assertNoFaults(page);
  await page.close();
});

// A network on both sides of the 180th meridian is framed on its points, not on the
// whole world between them: the west side of the extent lies east of its east side.
test('file: a network across the 180th meridian', async () => {
  const point = (lat, lon) => {
    const [phi, lambda] = [(lat * Math.PI) / 180, (lon * Math.PI) / 180];
    const r = 6378137;
    return `${r * Math.cos(phi) * Math.cos(lambda)} ${r * Math.cos(phi) * Math.sin(lambda)} `
      + `${6356752 * Math.sin(phi)}\n`;
  };
  const path = join(work, 'fiji.lst');
  writeFileSync(path, ` adjusted point  VITI\n${point(-17, 179.5)}${point(-17.2, 179.6)}`
    + ` adjusted point  TAVEUNI\n${point(-16.8, -179.9)}${point(-16.9, -179.7)}\n`);
  const page = await open(run, 'file');
  await (await page.$('#listing')).uploadFile(path);
  assert.equal((await result(page)).status, 'Status 0');
  const shown = await details(page);
  assert.equal(shown.points, 4);
  assert.match(shown.map, /from 17° [0-9]{2}′ [0-9.]+″ S to 16° [0-9]{2}′ [0-9.]+″ S in latitude and from 179° 3[0-9]′ [0-9.]+″ E to 179° [0-9]{2}′ [0-9.]+″ W in longitude\.$/);
  const { width, xs } = await page.evaluate(() => ({
    width: document.getElementById('mapCanvas').clientWidth, xs: [...shown.xs],
  }));
  assert.ok(Math.min(...xs) > 0 && Math.max(...xs) < width, `points outside the map: ${xs}`);
  // Framed on the whole world, the two islands would lie at its two edges.
  assert.ok(Math.max(...xs) - Math.min(...xs) < width / 2, `the map spans the world: ${xs}`);
  assertNoFaults(page);
  await page.close();
});

// A copy of a file in the work folder, for a native run that writes beside its input.
function copy(path) {
  const name = join(work, path.split('/').pop());
  copyFileSync(path, name);
  return name;
}

// Every fixture with its report, status, output and counts, and one plain sentence under
// the program's words: a different one for each report and each status.
describe('the outcome in the program\'s words, with what they mean', () => {
  const names = [...new Set(readdirSync(golden).map((file) => file.replace(/\..*/, '')))].sort();
  const meanings = new Map();
  for (const name of names) {
    test(name, async () => {
      // A fixture leaves out what is empty: no report, status 0, no output.
      const fixture = (suffix, otherwise) => {
        const path = join(golden, `${name}.${suffix}`);
        return existsSync(path) ? readFileSync(path) : otherwise;
      };
      const words = fixture('err', Buffer.alloc(0)).toString('latin1').split('\r\n')
        .filter((line) => line !== '');
      // The fixtures hold the status as a Linux parent sees it: 154 for 666.
      const linux = Number(fixture('status', '0'));
      const status = linux === 154 ? 666 : linux;
      const output = fixture('out', Buffer.alloc(0));
      const shownWords = status === 666 ? records(output).slice(-2) : words;
      const page = await open(run);
      await (await page.$('#listing')).uploadFile(join(golden, `${name}.in`));
      assert.deepEqual(await result(page), {
        words: shownWords.join('\n'), status: `Status ${status}`, name: `${name}.in.out`,
        heading: `Result for ${name}.in`,
      });
      const shown = await details(page);
      const lines = records(output);
      const markers = lines.filter((line) => line.length === 79).length;
      const results = lines.filter((line) => line.length === 65).length;
      assert.match(shown.counts, new RegExp(`^${markers} markers?, ${results} result lines?, `));
      assert.ok(shown.meaning.length > 20, `${name}: no meaning under "${shownWords.join(' ')}"`);
      const key = words[0]?.match(/[FM]6[0-9]{3}/)?.[0] ?? `status ${status}`;
      if (meanings.has(key)) assert.equal(shown.meaning, meanings.get(key).meaning);
      for (const [other, seen] of meanings) {
        if (other !== key) assert.notEqual(shown.meaning, seen.meaning, `${key} means what ${other} means`);
      }
      meanings.set(key, { meaning: shown.meaning });
      const got = await download(run, () => page.click('#download'));
      assert.ok(readFileSync(got.path).equals(output), `${name}: the download differs from ${name}.out`);
      assertNoFaults(page);
      await page.close();
    });
  }
});

// Files without a marker: said so, with the start of a text shown, and a binary file or
// an empty one named as such; and fields too large for their columns counted.
describe('what a run found', () => {
  const rows = [
    { name: 'notes.txt', bytes: Buffer.from('Survey notes\r\nadjusted  point 7\r\nno coordinates here\r\n'),
      empty: 'No line contains “adjusted point”: the program found no marker and wrote nothing. '
        + 'The file begins:',
      firstBytes: 'Survey notes\nadjusted  point 7\nno coordinates here\n',
      counts: '0 markers, 0 result lines, no field written as asterisks.' },
    { name: 'photo.png', bytes: Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49]),
      empty: 'No line contains “adjusted point”: the program found no marker and wrote nothing. '
        + 'The file is binary: its first bytes are not text.',
      firstBytes: null, counts: '0 markers, 0 result lines, no field written as asterisks.' },
    { name: 'empty.lst', bytes: Buffer.alloc(0),
      empty: 'No line contains “adjusted point”: the program found no marker and wrote nothing. '
        + 'The file is empty.',
      firstBytes: null, counts: '0 markers, 0 result lines, no field written as asterisks.' },
    // 643 km above the pole and 6,000 km below the equator: heights beyond seven columns.
    { name: 'far.lst', bytes: Buffer.from(' adjusted point\n0 0 7000000\n380000 0 0\n'),
      empty: null, firstBytes: null,
      counts: '1 marker, 2 result lines, 2 fields too large for their columns written as asterisks.' },
  ];
  for (const row of rows) {
    test(row.name, async () => {
      const path = join(work, row.name);
      writeFileSync(path, row.bytes);
      const page = await open(run, 'file');
      await (await page.$('#listing')).uploadFile(path);
      assert.equal((await result(page)).status, 'Status 0');
      const shown = await details(page);
      assert.deepEqual([shown.counts, shown.empty, shown.firstBytes],
                       [row.counts, row.empty, row.firstBytes]);
      assert.equal(shown.map === null, row.empty !== null);
      const got = await download(run, () => page.click('#download'));
      assert.ok(readFileSync(got.path).equals(readFileSync(nativeRun(path).output)));
      assertNoFaults(page);
      await page.close();
    });
  }
});

// A browser that runs none of the page's scripts, or refuses the program's, gets words
// that say what to do, not an endless "Loading".
describe('a page that cannot start says what to do', () => {
  for (const missing of ['page.js', 'program.js']) {
    test(`without ${missing}`, async () => {
      const folder = join(work, `without-${missing}`);
      mkdirSync(folder);
      for (const file of readdirSync(staged)) if (file !== missing) copyFileSync(join(staged, file), join(folder, file));
      const page = await open(run, 'file', { url: pathToFileURL(join(folder, 'index.html')).href, ready: false });
      const advice = missing === 'page.js' ? '#stalled' : '#loading.trouble';
      await page.waitForFunction((selector) => {
        const element = document.querySelector(selector);
        return element && getComputedStyle(element).visibility === 'visible' && !element.hidden;
      }, { timeout: 10_000 }, advice);
      const words = await page.$eval(advice, (element) => element.textContent.replace(/\s+/g, ' '));
      assert.match(words, /python3 -m http\.server 8000 --bind 127\.0\.0\.1/);
      assert.match(words, /http:\/\/127\.0\.0\.1:8000\//);
      await page.close();
    });
  }

  test('with its worker refused', async () => {
    const folder = join(work, 'no-workers');
    mkdirSync(folder);
    for (const file of readdirSync(staged)) copyFileSync(join(staged, file), join(folder, file));
    const html = join(folder, 'index.html');
    writeFileSync(html, readFileSync(html, 'utf8').replace('worker-src blob:', "worker-src 'none'"));
    const page = await open(run, 'file', { url: pathToFileURL(html).href });
    await (await page.$('#listing')).uploadFile(example);
    await page.waitForSelector('#loading.trouble:not([hidden])', { timeout: 5000 });
    const words = await page.$eval('#loading', (element) => element.textContent);
    assert.match(words, /^The browser refused to start the conversion of listing\.in \(.+\)\. Serve the folder instead: /);
    assert.match(words, /python3 -m http\.server 8000 --bind 127\.0\.0\.1/);
    assert.equal(await page.$eval('#run', (element) => element.hidden), true);
    await page.close();
  });
});

test('the same file chosen again after an edit is converted again', async () => {
  const listing = join(work, 'edited.lst');
  const page = await open(run);
  const rows = [
    { name: 'end-normal', words: '', status: 'Status 0' },
    { name: 'reader-f6103', words: 'run-time error F6103: READ(CON)\n- invalid REAL', status: 'Status 1' },
  ];
  for (const row of rows) {
    writeFileSync(listing, readFileSync(join(golden, `${row.name}.in`)));
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#listing')]);
    await chooser.accept([listing]);
    await page.waitForFunction((status) => document.getElementById('status').textContent === status
                               && !document.getElementById('result').hidden, {}, row.status);
    assert.deepEqual(await result(page), {
      words: row.words, status: row.status, name: 'edited.lst.out', heading: 'Result for edited.lst',
    });
  }
  assertNoFaults(page);
  await page.close();
});

// At 320 CSS pixels wide (a window of 640 pixels at 200 % zoom) the page, its result, its
// preview, its map and a long file name without a blank fit across: nothing needs
// scrolling sideways.
test('a file dropped on the drop zone, on a narrow page', async () => {
  const page = await open(run);
  await page.setViewport({ width: 320, height: 640, deviceScaleFactor: 2 });
  const name = `${'station_coordinates_'.repeat(6)}final.lst`;
  const text = readFileSync(join(golden, 'end-eof-inside-triple.in'), 'latin1');
  await page.evaluate((text, name) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([text], name));
    const zone = document.getElementById('drop');
    for (const type of ['dragenter', 'dragover', 'drop']) {
      zone.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }
  }, text, name);
  assert.deepEqual(await result(page), {
    words: 'run-time error F6501: READ(CON)\n- end of file encountered', status: 'Status 1',
    name: `${name}.out`, heading: `Result for ${name}`,
  });
  const got = await download(run, () => page.click('#download'));
  assert.ok(readFileSync(got.path).equals(readFileSync(join(golden, 'end-eof-inside-triple.out'))));
  const fits = async () => {
    const [scrollWidth, clientWidth] = await page.evaluate(
      () => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
    assert.equal(scrollWidth, clientWidth, 'the page is wider than its window');
  };
  await fits();
  // With its preview and its map too.
  await (await page.$('#listing')).uploadFile(example);
  await page.waitForFunction(() => document.getElementById('resultName').textContent === 'listing.in');
  assert.equal((await details(page)).points, 12);
  await fits();
  assertNoFaults(page);
  await page.close();
});

// Markers, each with two triples of points spread over the globe, from a generator of
// fixed seed; a listing of bytes or more repeats the markers of the first ten thousand.
function writeMarkers(path, markers, { bytes = Infinity } = {}) {
  const out = openSync(path, 'w');
  let seed = 0x2545f491;
  const next = () => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return seed / 2 ** 32;
  };
  const triple = () => {
    const lat = (next() - 0.5) * Math.PI;
    const lon = (next() - 0.5) * 2 * Math.PI;
    const r = 6371000 + next() * 9000;
    return `${(r * Math.cos(lat) * Math.cos(lon)).toFixed(3)} ${(r * Math.cos(lat) * Math.sin(lon)).toFixed(3)} `
           + `${(r * Math.sin(lat)).toFixed(3)}\n`;
  };
  let block = '';
  for (let marker = 1; marker <= markers; ++marker) {
    block += ` adjusted point  P${marker}\n${triple()}${triple()}`;
    if (marker % 10_000 === 0 || marker === markers) {
      writeSync(out, block);
      block = '';
    }
  }
  if (bytes !== Infinity) {
    const first = readFileSync(path);
    for (let written = first.length; written < bytes; written += first.length) writeSync(out, first);
  }
  closeSync(out);
}

test('a million markers, with progress while the file is read, on the map', async () => {
  const listing = join(work, 'million.in');
  writeMarkers(listing, 1_000_000);
  const expected = nativeRun(listing);
  assert.equal(expected.status, 0);

  const page = await open(run);
  await page.evaluate(() => {
    const bar = document.getElementById('progress');
    window.seen = [];
    new MutationObserver(() => window.seen.push(bar.value))
      .observe(bar, { attributes: true, attributeFilter: ['value'] });
  });
  const input = await page.$('#listing');
  await input.uploadFile(listing);
  assert.equal((await result(page)).status, 'Status 0');
  const seen = await page.evaluate(() => window.seen);
  assert.ok(seen.some((fraction) => fraction > 0 && fraction < 1),
            `progress seen: ${JSON.stringify(seen)}`);
  const shown = await details(page);
  // The heights reach 21 km above and below the ellipsoid, so that many fill their
  // columns with asterisks.
  const output = readFileSync(expected.output);
  let asterisks = 0;
  for (let at = output.indexOf('*******\r'); at >= 0; at = output.indexOf('*******\r', at + 8)) ++asterisks;
  assert.ok(asterisks > 0);
  assert.equal(shown.counts, '1,000,000 markers, 2,000,000 result lines, '
    + `${asterisks.toLocaleString('en')} fields too large for their columns written as asterisks.`);
  assert.equal(shown.points, 2_000_000);
  assert.ok(shown.drawn > 1000 && shown.drawn < shown.points, `${shown.drawn} points drawn`);
  const got = await download(run, () => page.click('#download'));
  assert.equal(await sha256(got.path), await sha256(expected.output));
  assertNoFaults(page);
  await page.close();
});

// Stop, by its button and by Escape, ends a conversion of 500 MB within a second and says
// so; the next file converts at once.
test('a stop during a 500 MB listing', async () => {
  const listing = join(work, 'large.in');
  writeMarkers(listing, 10_000, { bytes: 500_000_000 });
  const page = await open(run);
  const input = await page.$('#listing');
  for (const how of ['button', 'Escape']) {
    await input.uploadFile(listing);
    await page.waitForFunction(() => document.getElementById('progress').value > 0.02);
    assert.equal(page.workers().length, 1);
    const started = Date.now();
    if (how === 'button') await page.click('#stop');
    else await page.keyboard.press('Escape');
    await page.waitForSelector('#stopped:not([hidden])', { timeout: 1000 });
    const shown = await page.evaluate(() => ({
      stopped: document.getElementById('stopped').textContent,
      running: !document.getElementById('run').hidden,
      progress: document.getElementById('progress').value,
    }));
    assert.ok(Date.now() - started < 1000, `${how}: stopped after ${Date.now() - started} ms`);
    assert.deepEqual([shown.stopped, shown.running],
                     ['Stopped the conversion of large.in. Nothing of it is kept; choose the next listing.', false]);
    assert.ok(shown.progress < 1, `${how}: the conversion had ended before the stop`);

    await input.uploadFile(join(golden, 'end-normal.in'));
    assert.equal((await result(page, 5000)).status, 'Status 0');
    const got = await download(run, () => page.click('#download'));
    assert.ok(readFileSync(got.path).equals(readFileSync(join(golden, 'end-normal.out'))));
    // The stopped worker is ended, not merely unheard: Chromium ends a worker that is
    // running a script two seconds after it is told to.
    while (page.workers().length > 0 && Date.now() - started < 3000) {
      await new Promise((done) => setTimeout(done, 50));
    }
    assert.equal(page.workers().length, 0, `${how}: the stopped worker still runs`);
  }
  assertNoFaults(page);
  await page.close();
});

// The browser refuses to read on once the chosen file has changed: the program sees a read
// error and reports it as it does on Linux, after the records it converted before.
test('a file that changes while it is read', async () => {
  const listing = join(work, 'changing.in');
  writeMarkers(listing, 200_000);
  const whole = readFileSync(nativeRun(listing).output);
  const page = await open(run);
  const input = await page.$('#listing');
  await input.uploadFile(listing);
  await page.waitForFunction(() => document.getElementById('progress').value > 0);
  truncateSync(listing, 0);
  assert.deepEqual(await result(page), {
    words: 'run-time error F6500: READ(CON)\n- file not open for reading or file locked',
    status: 'Status 1', name: 'changing.in.out', heading: 'Result for changing.in',
  });
  const got = readFileSync((await download(run, () => page.click('#download'))).path);
  assert.ok(got.length > 0 && got.length < whole.length
            && got.equals(whole.subarray(0, got.length)), 'the download is no start of the whole output');
  assertNoFaults(page);
  await page.close();
});
