// The page in headless Chromium: listings chosen by keyboard, by the file input and by a
// drop, each compared with what the native program writes, and the outcome the page shows.
// SPDX-License-Identifier: MIT
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  closeSync, createReadStream, mkdtempSync, openSync, readFileSync, rmSync, truncateSync,
  writeFileSync, writeSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { download, golden, native, open, result, start } from './browser.js';

const work = mkdtempSync(join(tmpdir(), 'xyz2geo-page-'));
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
function native_run(path) {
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
function assert_no_faults(page) {
  assert.deepEqual(page.faults, []);
}

test('a listing chosen and downloaded by keyboard gives the native program\'s bytes', async () => {
  const listing = join(work, 'knife-edges.in');
  const generator = join(native, 'tests/math/knife_edges');
  const made = spawnSync(generator, ['20000'], { maxBuffer: 1 << 26 });
  if (made.error || made.status !== 0) {
    throw new Error(`${generator} 20000 failed: ${made.error?.message ?? made.stderr}`);
  }
  writeFileSync(listing, made.stdout);
  const expected = native_run(listing);
  assert.equal(expected.status, 0);

  const page = await open(run);
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'listing');
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.keyboard.press('Space')]);
  await chooser.accept([listing]);
  assert.deepEqual(await result(page), {
    words: '', status: 'Status 0', name: 'knife-edges.in.out', heading: 'Result for knife-edges.in',
  });
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'download');
  const got = await download(run, () => page.keyboard.press('Enter'));
  assert.equal(got.name, 'knife-edges.in.out');
  assert.ok(readFileSync(got.path).equals(readFileSync(expected.output)),
            'the download differs from the native program\'s output');
  assert_no_faults(page);
  await page.close();
});

// Fixtures: the program's words and status as the page shows them, and its standard
// output as the download.
describe('the outcome in the program\'s words', () => {
  const rows = [
    { name: 'end-normal', words: '', status: 'Status 0' },
    { name: 'end-eof-inside-triple',
      words: 'run-time error F6501: READ(CON)\n- end of file encountered', status: 'Status 1' },
    { name: 'reader-f6103', words: 'run-time error F6103: READ(CON)\n- invalid REAL', status: 'Status 1' },
    { name: 'core-stop', words: 'error in frmxyz()\nReturn code 666', status: 'Status 666' },
  ];
  for (const row of rows) {
    test(row.name, async () => {
      const page = await open(run);
      const input = await page.$('#listing');
      await input.uploadFile(join(golden, `${row.name}.in`));
      assert.deepEqual(await result(page), {
        words: row.words, status: row.status, name: `${row.name}.in.out`,
        heading: `Result for ${row.name}.in`,
      });
      const got = await download(run, () => page.click('#download'));
      assert.equal(got.name, `${row.name}.in.out`);
      assert.ok(readFileSync(got.path).equals(readFileSync(join(golden, `${row.name}.out`))),
                `${row.name}: the download differs from ${row.name}.out`);
      assert_no_faults(page);
      await page.close();
    });
  }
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
  assert_no_faults(page);
  await page.close();
});

// At 320 CSS pixels wide (a window of 640 pixels at 200 % zoom) the page, its result and a
// long file name without a blank fit across: nothing needs scrolling sideways.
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
  const [scroll_width, client_width] = await page.evaluate(
    () => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
  assert.equal(scroll_width, client_width, 'the page is wider than its window');
  assert_no_faults(page);
  await page.close();
});

// Markers, each with two triples of points spread over the globe, from a generator of
// fixed seed.
function write_markers(path, markers) {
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
  closeSync(out);
}

test('a million markers, with progress while the file is read', async () => {
  const listing = join(work, 'million.in');
  write_markers(listing, 1_000_000);
  const expected = native_run(listing);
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
  const got = await download(run, () => page.click('#download'));
  assert.equal(await sha256(got.path), await sha256(expected.output));
  assert_no_faults(page);
  await page.close();
});

// The browser refuses to read on once the chosen file has changed: the program sees a read
// error and reports it as it does on Linux, after the records it converted before.
test('a file that changes while it is read', async () => {
  const listing = join(work, 'changing.in');
  write_markers(listing, 200_000);
  const whole = readFileSync(native_run(listing).output);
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
  assert_no_faults(page);
  await page.close();
});
