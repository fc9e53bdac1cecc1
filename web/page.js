// The page's side of a conversion: compiles xyz2geo.wasm once, hands each chosen or dropped
// listing with the compiled program to a fresh worker, follows its progress and shows how
// the run ended, with its standard output offered as a download.
// SPDX-License-Identifier: MIT

const $ = (id) => document.getElementById(id);
const input = $('listing');
const drop = $('drop');

// The program, compiled here once for every run. It is fetched as bytes rather than
// compiled while streaming, which would need a server that sends .wasm files as
// application/wasm.
const program = fetch(new URL('xyz2geo.wasm', import.meta.url))
  .then((response) => {
    if (!response.ok) throw new Error(`xyz2geo.wasm: ${response.status} ${response.statusText}`);
    return response.arrayBuffer();
  })
  .then((bytes) => WebAssembly.compile(bytes));

program.then(
  () => {
    $('loading').hidden = true;
    input.disabled = false;
  },
  (error) => trouble(`The program could not be loaded: ${error.message}`),
);

// The number of the latest run, its worker while it runs, and the Blob URL of the last
// output offered.
let latest = 0;
let worker = null;
let offered = null;

// Converts one file: a new run replaces the one in progress and the result shown.
async function convert(file) {
  const number = ++latest;
  worker?.terminate();
  worker = null;
  if (offered) URL.revokeObjectURL(offered);
  offered = null;
  $('result').hidden = true;
  $('loading').hidden = true;
  $('run-name').textContent = file.name;
  show_progress(0);
  $('run').hidden = false;
  $('announce').textContent = `Converting ${file.name}`;

  const module = await program;
  if (number !== latest) return;
  worker = new Worker(new URL('worker.js', import.meta.url), { type: 'module' });
  worker.onmessage = ({ data }) => {
    if ('progress' in data) show_progress(data.progress);
    else finish(number, file, data);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    finish(number, file, { error: event.message || 'the worker could not start' });
  };
  worker.postMessage({ module, file });
}

function show_progress(fraction) {
  $('progress').value = fraction;
  $('percent').textContent = `${Math.floor(fraction * 100)} %`;
}

// Shows the end of a run in the program's words: its failure report (standard error),
// or for a stop the last two lines it wrote, then its exit status.
async function finish(number, file, { status, stdout, stderr, error }) {
  const tail = status === 666 ? await stdout.slice(-256).text() : '';
  if (number !== latest) return;
  worker.terminate();
  worker = null;
  $('run').hidden = true;
  if (error !== undefined) {
    trouble(`The conversion of ${file.name} failed: ${error}`);
    return;
  }
  const words = status === 666 ? lines(tail).slice(-2) : lines(stderr);
  $('words').textContent = words.join('\n');
  $('words').hidden = words.length === 0;
  $('status').textContent = `Status ${status}`;
  $('outcome').classList.toggle('failed', status !== 0);

  const name = `${file.name}.out`;
  offered = URL.createObjectURL(stdout);
  const link = $('download');
  link.href = offered;
  link.download = name;
  $('download-name').textContent = name;
  $('download-size').textContent = `(standard output, ${stdout.size.toLocaleString('en')} bytes)`;
  $('result-name').textContent = file.name;
  $('result').hidden = false;
  $('announce').textContent = `${file.name}: ${[...words, `Status ${status}`].join('. ')}`;
}

// The non-empty lines of a text with CR LF or LF line ends. The last two of a stop's
// output are "error in frmxyz()" and "Return code 666".
function lines(text) {
  return text.split(/\r?\n/).filter((line) => line !== '');
}

function trouble(message) {
  $('announce').textContent = message;
  const loading = $('loading');
  loading.textContent = message;
  loading.hidden = false;
  loading.className = 'trouble';
}

input.addEventListener('change', () => {
  if (input.files.length > 0) convert(input.files[0]);
});
// The choice is cleared as the file dialog opens, so that a listing chosen again after an
// edit is read again: choosing the file the input already holds changes nothing.
input.addEventListener('click', () => {
  input.value = '';
});

// A file dropped on the drop zone is converted; one dropped anywhere else on the page is
// ignored rather than opened by the browser in place of the page.
for (const type of ['dragover', 'drop']) {
  window.addEventListener(type, (event) => event.preventDefault());
}
drop.addEventListener('dragenter', () => drop.classList.add('dragging'));
drop.addEventListener('dragleave', (event) => {
  if (!drop.contains(event.relatedTarget)) drop.classList.remove('dragging');
});
drop.addEventListener('drop', (event) => {
  drop.classList.remove('dragging');
  const { files } = event.dataTransfer;
  if (files.length === 0 || input.disabled) return;
  // The input names the dropped file, as it does a chosen one.
  input.files = files;
  convert(files[0]);
});
