// Makes the README's picture of the page: the example listing converted in headless
// Chromium, opened as a file, as a person sees it, the map with it. Nothing compares it; it is made again by
//   npm run screenshot [-- --zoom=2] [-- PATH]
// (PATH defaults to web/screenshot.png; --zoom=2 shows the page as at 200 % zoom).
// SPDX-License-Identifier: MIT
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { open, result, start } from './browser.js';

const here = fileURLToPath(new URL('.', import.meta.url));
let zoom = 1;
let path = join(here, '../screenshot.png');
for (const argument of process.argv.slice(2)) {
  if (argument.startsWith('--zoom=')) zoom = Number(argument.slice('--zoom='.length));
  else path = argument;
}

const run = await start();
try {
  const page = await open(run, 'file');
  // At a zoom of z, a window 800 pixels wide holds 800 / z CSS pixels, each drawn z pixels
  // wide.
  await page.setViewport({ width: Math.round(800 / zoom), height: Math.round(600 / zoom), deviceScaleFactor: zoom });
  const input = await page.$('#listing');
  await input.uploadFile(join(here, '../../examples/listing.in'));
  await result(page);
  await page.waitForFunction(() => !document.getElementById('map').hidden);
  // The map focused: its first point selected, with its marker line and position.
  await page.focus('#mapCanvas');
  await page.waitForFunction(() => document.getElementById('mapPoint').textContent !== '');
  // The window as tall as the page's content, so that it shows whole without a scroll bar.
  const height = await page.evaluate(
    () => Math.ceil(document.querySelector('main').getBoundingClientRect().bottom + window.scrollY));
  await page.setViewport({ width: Math.round(800 / zoom), height, deviceScaleFactor: zoom });
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({ path });
  console.log(`${path}`);
} finally {
  await run.close();
}
