import { readFileSync } from 'node:fs';
import { runProgram } from '../../js/host.js';
const src = readFileSync('worker.js', 'utf8').replace(/^onmessage[\s\S]*$/m, '') + '\nreturn { Records, Gathered, frame, thin };';
const { Records, Gathered, frame, thin } = new Function('runProgram', src)(runProgram);
const module = await WebAssembly.compile(readFileSync('../build/wasm/xyz2geo.wasm'));
const input = readFileSync('/tmp/million.in');
for (const parse of [false, true, false, true]) {
  let at = 0; const records = new Records(); let writes = 0;
  const t = performance.now();
  runProgram(module, {
    read(view) { const n = Math.min(view.length, input.length - at); view.set(input.subarray(at, at + n)); at += n; return n; },
    write(fd, bytes) { ++writes; if (parse) records.add(bytes); },
  });
  const t1 = performance.now();
  let t2 = t1;
  if (parse) { records.finish(); const f = frame(records); t2 = performance.now(); thin(records, f); }
  console.log(parse, 'run', (t1 - t).toFixed(0), 'frame', (t2 - t1).toFixed(0), 'thin', (performance.now() - t2).toFixed(0), 'writes', writes, records.results);
}
