// The npm package's memory and its event loop: the peak resident size of one Node process
// that converts a listing held in memory with convert(), with convert({ transfer: true })
// and with convertSync(), against the input and the output; the longest gap between the
// ticks of a 1 ms timer during convert(); and stream() on a listing piped in from the
// generator, its resident size sampled through the run.
// SPDX-License-Identifier: MIT
//
//   node bench/js/memory.mjs GEN [MEGABYTES] [STREAM_MEGABYTES]
//
// GEN is the listing generator of a benchmark build (build/bench/bench/gen); the listing
// is about MEGABYTES (default 200) for the conversions in memory and STREAM_MEGABYTES
// (default 1024) for the stream. The package is the one that a WebAssembly build stages
// in build/wasm/npm.
import { spawn, spawnSync } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Readable, Writable } from 'node:stream';
import { fileURLToPath } from 'node:url';

const [mode, ...rest] = process.argv.slice(2);
const megabyte = 1 << 20;
// A marker of the generator's listings takes about 156.5 bytes.
const markersFor = (megabytes) => String(Math.round((megabytes * megabyte) / 156.5));
const packageUrl = new URL('../../build/wasm/npm/index.js', import.meta.url);
const peak = () => process.resourceUsage().maxRSS * 1024;

// One measurement, in a process of its own: the listing of the file given, read whole.
async function measure(how, path) {
  const { readFileSync } = await import('node:fs');
  const { convert, convertSync, compiledModule } = await import(packageUrl);
  await compiledModule();
  const input = readFileSync(path);
  const inputBytes = input.length;
  let gap = 0;
  let result;
  if (how === 'sync') {
    result = convertSync(input);
  } else {
    let last = performance.now();
    const timer = setInterval(() => {
      const now = performance.now();
      gap = Math.max(gap, now - last);
      last = now;
    }, 1);
    result = await convert(input, { transfer: how === 'transfer' });
    clearInterval(timer);
  }
  console.log(JSON.stringify({ how, inputBytes, outputBytes: result.stdout.length,
                               status: result.status, peak: peak(), gap }));
}

// stream() from standard input to nothing, the resident size sampled every 100 ms.
async function streamed() {
  const { stream } = await import(packageUrl);
  const samples = [];
  const sampler = setInterval(() => samples.push(process.memoryUsage.rss()), 100);
  let outputBytes = 0;
  const started = performance.now();
  await Readable.toWeb(process.stdin).pipeThrough(stream()).pipeTo(Writable.toWeb(new Writable({
    write(chunk, encoding, done) {
      outputBytes += chunk.length;
      done();
    },
  })));
  clearInterval(sampler);
  const seconds = (performance.now() - started) / 1000;
  console.log(JSON.stringify({ outputBytes, peak: peak(), seconds, samples }));
}

function child(args, input) {
  return new Promise((resolve, reject) => {
    const process_ = spawn(process.execPath, [fileURLToPath(import.meta.url), ...args],
                           { stdio: [input ?? 'ignore', 'pipe', 'inherit'] });
    let text = '';
    process_.stdout.on('data', (data) => { text += data; });
    process_.on('close', (code) => (code === 0 ? resolve(JSON.parse(text)) : reject(new Error(`exit ${code}`))));
  });
}

const mb = (bytes) => `${(bytes / megabyte).toFixed(0)} MiB`;

async function main([gen, megabytes = '200', streamMegabytes = '1024']) {
  if (!gen) throw new Error('usage: node bench/js/memory.mjs GEN [MEGABYTES] [STREAM_MEGABYTES]');
  const work = mkdtempSync(join(tmpdir(), 'xyz2geo-memory-'));
  try {
    const path = join(work, 'listing.in');
    const listing = openSync(path, 'w');
    spawnSync(gen, [markersFor(Number(megabytes))], { stdio: ['ignore', listing, 'inherit'] });
    closeSync(listing);
    const baseline = await child(['baseline']);
    console.log(`Node ${process.version}, an idle process: ${mb(baseline.peak)} resident`);
    for (const how of ['copy', 'transfer', 'sync']) {
      const r = await child(['measure', how, path]);
      const copies = how === 'copy' ? 2 : 1;
      const bound = copies * r.inputBytes + r.outputBytes + 64 * megabyte;
      const name = { copy: 'convert()', transfer: 'convert(, { transfer: true })', sync: 'convertSync()' }[how];
      console.log(`${name}: ${mb(r.inputBytes)} in, ${mb(r.outputBytes)} out, peak ${mb(r.peak)}` +
                  (how === 'sync' ? '' : `, bound ${copies} x in + out + 64 MiB = ${mb(bound)}, ` +
                   `longest gap between 1 ms ticks ${r.gap.toFixed(1)} ms`));
    }
    const generator = spawn(gen, [markersFor(Number(streamMegabytes))], { stdio: ['ignore', 'pipe', 'inherit'] });
    const s = await child(['stream'], generator.stdout);
    const quarter = (q) => mb(s.samples[Math.min(s.samples.length - 1, Math.floor(q * s.samples.length))]);
    console.log(`stream(): ${streamMegabytes} MiB in, ${mb(s.outputBytes)} out in ${s.seconds.toFixed(1)} s, ` +
                `resident at a quarter, half, three quarters: ${quarter(0.25)}, ${quarter(0.5)}, ` +
                `${quarter(0.75)}; peak ${mb(s.peak)}`);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

if (mode === 'measure') await measure(...rest);
else if (mode === 'stream') await streamed();
else if (mode === 'baseline') console.log(JSON.stringify({ peak: peak() }));
else await main([mode, ...rest]);
