// Makes the page's two generated scripts: classic scripts, which a browser runs from a
// page opened as a file, where it fetches nothing and starts no module.
//   node makeScripts.js program OUTPUT WASM HOST WORKER
//     program.js: the global xyz2geoProgram = { wasm, worker }, the bytes of xyz2geo.wasm
//     in base64 and the text of the worker (the host, then worker.js), which the page
//     starts from a blob: URL
//   node makeScripts.js world OUTPUT TOPOJSON
//     worldMap.js: the global xyz2geoWorld, the world's outline as the TopoJSON holds it
// SPDX-License-Identifier: MIT
import { readFileSync, writeFileSync } from 'node:fs';

const [kind, output, ...inputs] = process.argv.slice(2);
const usage = 'usage: node makeScripts.js program OUTPUT WASM HOST WORKER\n'
  + '       node makeScripts.js world OUTPUT TOPOJSON';

// The host as a classic script's code: its exports become plain declarations, and a list
// of exported names goes. A host that imports anything, or exports otherwise, cannot be
// made so and is refused.
function classic(path) {
  const text = readFileSync(path, 'utf8');
  if (/^\s*import\b/m.test(text)) throw new Error(`${path} imports; a worker from a blob: URL cannot`);
  const plain = text.replace(/^export (function|class|const|let) /gm, '$1 ')
    .replace(/^export \{[^}]*\};?[ \t]*$/gm, '');
  if (/^\s*export\b/m.test(plain)) throw new Error(`${path} has an export that makeScripts.js cannot make plain`);
  return plain;
}

let script;
if (kind === 'program' && inputs.length === 3) {
  const [wasm, host, worker] = inputs;
  const source = `${classic(host)}\n${readFileSync(worker, 'utf8')}`;
  script = '// xyz2geo.wasm and the worker that runs it, made by makeScripts.js.\n'
    + '// SPDX-License-Identifier: MIT\n'
    + 'var xyz2geoProgram = {\n'
    + `  wasm: '${readFileSync(wasm).toString('base64')}',\n`
    + `  worker: ${JSON.stringify(source)},\n`
    + '};\n';
} else if (kind === 'world' && inputs.length === 1) {
  const topology = JSON.parse(readFileSync(inputs[0], 'utf8'));
  script = '// The countries of Natural Earth at 1:110 million, from world-atlas 2 (its licence\n'
    + '// is LICENSE-world-atlas), made by makeScripts.js.\n'
    + `var xyz2geoWorld = ${JSON.stringify(topology)};\n`;
} else {
  console.error(usage);
  process.exit(2);
}
writeFileSync(output, script);
