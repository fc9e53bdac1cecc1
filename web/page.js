// The page's side of a conversion: compiles the program of program.js once, hands each
// chosen or dropped listing with it to a fresh worker started from a blob: URL, follows
// its progress, and shows how the run ended (the program's words and what they mean, the
// counts of its records, the first of them, its points on a world map), with its standard
// output offered as a download. A classic script, so that the page also works opened as
// a file, where a browser runs no module and fetches nothing.
// SPDX-License-Identifier: MIT
'use strict';

const $ = (id) => document.getElementById(id);
const input = $('listing');
const drop = $('drop');

// What to do where the browser refuses to run the page from a file.
const SERVE = 'Serve the folder instead: in a terminal in the folder that holds index.html, '
  + 'run "python3 -m http.server 8000 --bind 127.0.0.1", then open http://127.0.0.1:8000/.';

// Each failure report's meaning in one plain sentence, by its letter and number, and each
// exit status's, as the manual explains them.
const MEANINGS = {
  F6501: 'The listing ended inside a coordinate triple: a marker line is its last line, '
    + 'or it is cut off before both triples of a marker are complete.',
  F6500: 'Reading the listing failed: the file changed or could no longer be read after it '
    + 'was chosen.',
  F6407: 'A line of more than 130 characters came from a terminal.',
  F6103: 'A value is not a number as a whole: a word where a coordinate is due, such as a '
    + 'second marker line straight after a marker, or a heading between a marker and its '
    + 'triples.',
  F6102: 'A number lies beyond the range of a double (about 1.8e308), such as 1e400.',
  F6504: 'A value stands in quotes or parentheses: the listing holds text or complex numbers '
    + 'where coordinates are due.',
  F6502: 'A repeat count is below 1, empty or a sign alone, such as 0*5, -2*5 or *5.',
  F6503: 'A value holds a second repeat count, such as 2*3*4.',
  F6101: 'A repeat count is not an integer, such as 1.5*2, or holds a digit that is not '
    + 'below its base, such as 2#3*1.',
  F6100: 'A repeat count or its base lies beyond 2147483647.',
  F6302: 'A repeat count has a second #, such as 2#1#1*5.',
  F6303: 'The base of a repeat count lies outside 2 to 36, such as 37#1*5.',
  F6422: 'The output could not be stored: the device is full.',
  F6421: 'The output refused the write.',
  F6700: 'Memory could not be obtained.',
  M6101: 'A triple is 0 0 0, the centre of the Earth, which has no latitude, or its height '
    + 'in millimetres is 2^63 or more: coordinates in the wrong unit, or a garbled listing.',
  M6103: 'The conversion met a zero denominator, at a point deep inside the Earth.',
  M6104: 'A quotient, a square or the height left the range of a double: a tiny distance '
    + 'from the polar axis with a huge Z, or X or Y beyond about 1.3e154.',
};
const STATUS_MEANINGS = {
  0: 'The listing ended where a marker could follow: every marker found had both of its '
    + 'triples converted.',
  1: 'The program stopped at a fault and wrote a failure report; the records before it are '
    + 'in the download.',
  666: 'A conversion did not settle, so the program wrote the error line and stopped; the '
    + 'records before it are in the download.',
};

// The program, compiled here once for all the runs, and the worker's code as a blob: URL.
let program;
let workerUrl;
try {
  if (typeof xyz2geoProgram !== 'object') {
    throw new Error(`the browser did not run program.js. ${SERVE}`);
  }
  const bytes = Uint8Array.from(atob(xyz2geoProgram.wasm), (c) => c.charCodeAt(0));
  program = WebAssembly.compile(bytes);
  workerUrl = URL.createObjectURL(new Blob([xyz2geoProgram.worker], { type: 'text/javascript' }));
} catch (error) {
  program = Promise.reject(error);
}
$('stalled').remove();

program.then(
  () => {
    $('loading').hidden = true;
    input.disabled = false;
  },
  (error) => trouble(`The program could not be loaded: ${error.message}`),
);

// The number of the latest run, its worker while it runs, its file, and the Blob URL of
// the last output offered.
let latest = 0;
let worker = null;
let running = null;
let offered = null;

// Converts one file: a new run replaces the one in progress and the result shown.
async function convert(file) {
  const number = ++latest;
  end();
  $('result').hidden = true;
  $('stopped').hidden = true;
  $('loading').hidden = true;
  $('runName').textContent = file.name;
  showProgress(0);
  $('run').hidden = false;
  running = file;
  $('announce').textContent = `Converting ${file.name}`;

  const module = await program.catch(() => null);
  if (number !== latest || module === null) return;
  try {
    worker = new Worker(workerUrl);
  } catch (error) {
    refused(file, error.message);
    return;
  }
  // A worker that fails before it has said that it started was refused by the browser.
  let started = false;
  worker.onmessage = ({ data }) => {
    if ('started' in data) started = true;
    else if ('progress' in data) showProgress(data.progress);
    else finish(number, file, data);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    if (started) finish(number, file, { error: event.message || 'the worker failed' });
    else refused(file, event.message || 'the worker could not start');
  };
  try {
    worker.postMessage({ module, file });
  } catch (error) {
    refused(file, error.message);
  }
}

// Ends the run in progress, if any, and withdraws the last output offered.
function end() {
  worker?.terminate();
  worker = null;
  running = null;
  if (offered) URL.revokeObjectURL(offered);
  offered = null;
}

// Stops the conversion in progress: the page lets go of its worker and is ready for the
// next file at once. (The worker cannot be asked to stop: it runs the program from start
// to end without turning to its messages. Chromium ends a busy worker two seconds after
// terminate(); nothing it does then reaches the page.)
function stop() {
  if (running === null) return;
  const { name } = running;
  ++latest;
  end();
  $('run').hidden = true;
  const words = `Stopped the conversion of ${name}. Nothing of it is kept; choose the next listing.`;
  $('stopped').textContent = words;
  $('stopped').hidden = false;
  $('announce').textContent = words;
  input.focus();
}

function refused(file, reason) {
  end();
  $('run').hidden = true;
  trouble(`The browser refused to start the conversion of ${file.name} (${reason}). ${SERVE}`);
}

function showProgress(fraction) {
  $('progress').value = fraction;
  $('percent').textContent = `${Math.floor(fraction * 100)} %`;
}

// Shows the end of a run: the program's words (its failure report, or for a stop the
// last two lines it wrote) with their meaning, its exit status, the counts of its records
// and the first of them, or for a listing without markers the start of the file, and its
// points on the map.
async function finish(number, file, { status, stdout, stderr, records, firstBytes, map, error }) {
  const tail = status === 666 ? await stdout.slice(-256).text() : '';
  if (number !== latest) return;
  worker.terminate();
  worker = null;
  running = null;
  $('run').hidden = true;
  if (error !== undefined) {
    trouble(`The conversion of ${file.name} failed: ${error}`);
    return;
  }
  const words = status === 666 ? lines(tail).slice(-2) : lines(stderr);
  $('words').textContent = words.join('\n');
  $('words').hidden = words.length === 0;
  $('status').textContent = `Status ${status}`;
  const report = /\b([FM]6[0-9]{3})\b/.exec(words[0] ?? '');
  const meaning = (report && MEANINGS[report[1]]) ?? STATUS_MEANINGS[status] ?? '';
  $('meaning').textContent = meaning;
  $('outcome').classList.toggle('failed', status !== 0);

  $('counts').textContent = counts(records);
  showEmpty(records.markers === 0 ? firstBytes : null);
  showPreview(records);

  const name = `${file.name}.out`;
  offered = URL.createObjectURL(stdout);
  const link = $('download');
  link.href = offered;
  link.download = name;
  $('downloadName').textContent = name;
  $('downloadSize').textContent = `(standard output, ${stdout.size.toLocaleString('en')} bytes)`;
  $('resultName').textContent = file.name;
  $('result').hidden = false;
  showMap(map, stdout);
  if (number !== latest) return;
  $('announce').textContent = [`${file.name}: ${[...words, `Status ${status}`].join('. ')}.`,
    meaning, $('counts').textContent, map ? $('mapSummary').textContent : ''].join(' ');
}

// "6 markers, 12 result lines, no field written as asterisks."
function counts({ markers, results, asterisks }) {
  const some = (count, one, many) => `${count.toLocaleString('en')} ${count === 1 ? one : many}`;
  const fields = asterisks === 0 ? 'no field'
    : `${some(asterisks, 'field', 'fields')} too large for ${asterisks === 1 ? 'its' : 'their'} columns`;
  return `${some(markers, 'marker', 'markers')}, ${some(results, 'result line', 'result lines')}, `
    + `${fields} written as asterisks.`;
}

// For a run that found no marker: says so, with the file's first bytes as text, or that
// they are not text.
function showEmpty(bytes) {
  $('empty').hidden = bytes === null;
  if (bytes === null) return;
  const shown = $('firstBytes');
  let words = 'No line contains “adjusted point”: the program found no marker and wrote nothing.';
  if (bytes.length === 0) {
    words += ' The file is empty.';
    shown.hidden = true;
  } else if (binary(bytes)) {
    words += ' The file is binary: its first bytes are not text.';
    shown.hidden = true;
  } else {
    words += ' The file begins:';
    shown.textContent = text(bytes).split(/\r?\n|\r/).slice(0, 8).join('\n');
    shown.hidden = false;
  }
  $('emptyWords').textContent = words;
}

// Bytes are binary where they hold a NUL or a control character that no text file holds
// (text has TAB, LF, VT, FF, CR, and Ctrl-Z at the end of old DOS files).
function binary(bytes) {
  return bytes.some((b) => b < 32 && ![9, 10, 11, 12, 13, 26].includes(b) || b === 127);
}

// Bytes as text: UTF-8 where they are UTF-8 (a character cut at the end aside), else the
// Windows code page of Western Europe, which gives every byte a character.
function text(bytes) {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes, { stream: true });
  } catch {
    return new TextDecoder('windows-1252').decode(bytes);
  }
}

// The first records as the program wrote them, markers and result lines in turn.
function showPreview({ preview, markers, results }) {
  $('preview').hidden = preview.length === 0;
  if (preview.length === 0) return;
  $('previewLines').textContent = preview.map((line) => text(line)).join('\n');
  const total = markers + results;
  $('previewRest').textContent = total > preview.length
    ? `The first ${preview.length} of ${total.toLocaleString('en')} records; the download holds them all.`
    : 'Every record; the download holds them too.';
}

// The non-empty lines of a text with CR LF or LF line ends. The last two of a stop's
// output are "error in frmxyz()" and "Return code 666".
function lines(words) {
  return words.split(/\r?\n/).filter((line) => line !== '');
}

function trouble(message) {
  $('announce').textContent = message;
  const loading = $('loading');
  loading.textContent = message;
  loading.hidden = false;
  loading.className = 'trouble';
}

// The map. The world's outline, decoded once from the TopoJSON of worldMap.js: its arcs
// in degrees (each a flat array of longitude, latitude), drawn once each, so that a
// border between two countries is one line; and the land, as rings of arcs.
const world = (() => {
  if (typeof xyz2geoWorld !== 'object') return null;
  const { scale: [kx, ky], translate: [dx, dy] } = xyz2geoWorld.transform;
  const arcs = xyz2geoWorld.arcs.map((arc) => {
    const points = new Float64Array(arc.length * 2);
    let x = 0;
    let y = 0;
    arc.forEach(([ax, ay], i) => {
      x += ax;
      y += ay;
      points[2 * i] = x * kx + dx;
      points[2 * i + 1] = y * ky + dy;
    });
    return points;
  });
  const land = [];
  for (const geometry of xyz2geoWorld.objects.land.geometries) {
    const polygons = geometry.type === 'Polygon' ? [geometry.arcs] : geometry.arcs;
    for (const polygon of polygons) land.push(polygon);
  }
  return { arcs, land };
})();

// The mean radius of the GRS 80 ellipsoid in metres, for the scale bar.
const EARTH_RADIUS = 6371008.8;
// The size of a point on the map, in CSS pixels, and how near the pointer must come.
const POINT = 5;
const REACH = 8;

// The map shown: the run's map and output, the selected point (-1 for none), and where
// each drawn point lies on the canvas (xs, ys, and the cells that find them).
let shown = null;

// Draws the points of a run on the map, framed on their extent, and describes it in text.
function showMap(map, stdout) {
  const figure = $('map');
  shown = null;
  figure.hidden = map === null;
  $('mapPoint').textContent = '';
  if (map === null) return;
  const { points, sides } = map;
  const drawn = map.drawn.lat.length;
  $('mapSummary').textContent = `${points.toLocaleString('en')} ${points === 1 ? 'point' : 'points'} on the map`
    + `${drawn < points ? ` (${drawn.toLocaleString('en')} drawn, one where several overlap)` : ''}`
    + `, from ${written(sides.south, 2, 'NS')} to ${written(sides.north, 2, 'NS')} in latitude and from `
    + `${written(sides.west, 3, 'EW')} to ${written(sides.east, 3, 'EW')} in longitude.`;
  const canvas = $('mapCanvas');
  canvas.dataset.points = String(points);
  canvas.dataset.drawn = String(drawn);
  shown = { map, stdout, selected: -1, cells: null };
  draw();
}

// An angle in degrees, read from a result record, as the record wrote it: 47° 48′
// 04.44421″ N. The record's count of 0.00001″ comes back exactly: the degrees hold it to
// far better than a count.
function written(value, digits, [positive, negative]) {
  const count = Math.round(Math.abs(value) * 3.6e8);
  const pad = (number, width) => String(number).padStart(width, '0');
  const seconds = pad(count % 6e6, 7);
  return `${pad(Math.floor(count / 3.6e8), digits)}° ${pad(Math.floor(count / 6e6) % 60, 2)}′ `
    + `${seconds.slice(0, 2)}.${seconds.slice(2)}″ ${value < 0 || Object.is(value, -0) ? negative : positive}`;
}

// A latitude or longitude of a result record as it reads: 47° 48′ 04.44421″ N.
function angle(record, at, digits, letter) {
  const degrees = record.slice(at, at + digits);
  const minutes = record.slice(at + digits, at + digits + 2);
  const count = record.slice(at + digits + 2, letter);
  const seconds = /^[0-9]{7}$/.test(count) ? `${count.slice(0, 2)}.${count.slice(2)}` : count;
  return `${degrees}° ${minutes}′ ${seconds}″ ${record[letter]}`;
}

// The height of a result record as it reads: 1288.413 m, or its asterisks.
function heightOf(record) {
  const field = record.slice(58, 65).trim();
  if (!/^-?[0-9]+$/.test(field)) return field;
  const negative = field.startsWith('-');
  const digits = field.replace('-', '').padStart(4, '0');
  return `${negative ? '-' : ''}${digits.slice(0, -3)}.${digits.slice(-3)} m`;
}

// The projection of the frame onto the canvas: a plate carrée whose longitudes are
// shortened by the cosine of the frame's middle latitude, scaled so that the whole frame
// shows, centred.
function projection(map, width, height) {
  const scale = Math.min(width / map.width, height / map.height);
  const [lon0, lat0] = map.centre;
  return {
    scale,
    x: (lon) => width / 2 + (lon - lon0) * map.shortening * scale,
    y: (lat) => height / 2 - (lat - lat0) * scale,
  };
}

function draw() {
  if (shown === null) return;
  const { map } = shown;
  const canvas = $('mapCanvas');
  const width = canvas.clientWidth;
  // A map not shown (its result hidden for the next run) is drawn when it shows again.
  if (width === 0) return;
  const height = Math.round(Math.min(Math.max(width * (map.height / map.width), width * 0.4), width * 0.8));
  canvas.style.height = `${height}px`;
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.round(width * ratio);
  canvas.height = Math.round(height * ratio);
  const context = canvas.getContext('2d');
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  const style = getComputedStyle(canvas);
  const colour = (name) => style.getPropertyValue(name).trim();
  const at = projection(map, width, height);
  context.fillStyle = colour('--sea');
  context.fillRect(0, 0, width, height);

  // The world three times over, a turn apart, so that a frame across the 180th meridian
  // shows land on both sides.
  if (world !== null) {
    for (const turn of [-360, 0, 360]) {
      // A line that jumps by more than half a turn crosses the 180th meridian: it goes
      // on beyond it, a turn further on, so that a country and a line across it stay
      // whole (the copy a turn away shows the part beyond). A ring round the South
      // Pole ends a turn from its start, and closes along its southernmost parallel.
      let shift = 0;
      let last = NaN;
      const path = (points, begin) => {
        for (let i = 0; i < points.length; i += 2) {
          if (points[i] - last > 180) shift -= 360;
          else if (points[i] - last < -180) shift += 360;
          last = points[i];
          const x = at.x(points[i] + turn + shift);
          const y = at.y(points[i + 1]);
          if (i === 0 && begin) context.moveTo(x, y);
          else context.lineTo(x, y);
        }
      };
      context.beginPath();
      for (const polygon of world.land) {
        for (const ring of polygon) {
          [shift, last] = [0, NaN];
          ring.forEach((index, k) => {
            const arc = index >= 0 ? world.arcs[index] : reversed(world.arcs[~index]);
            path(arc, k === 0);
          });
          context.closePath();
        }
      }
      context.fillStyle = colour('--land');
      context.fill('evenodd');
      context.beginPath();
      for (const arc of world.arcs) {
        [shift, last] = [0, NaN];
        path(arc, true);
      }
      context.strokeStyle = colour('--border');
      context.lineWidth = 0.75;
      context.stroke();
    }
  }

  scaleBar(context, at, height, colour('--ink'), colour('--sea'));

  // The points on top, each a square in a dark frame, set in the canvas's pixels: a
  // million squares drawn as shapes would take the browser seconds to paint.
  const { lat, lon } = map.drawn;
  const xs = new Float32Array(lat.length);
  const ys = new Float32Array(lat.length);
  for (let i = 0; i < lat.length; ++i) {
    xs[i] = at.x(lon[i] < map.start ? lon[i] + 360 : lon[i]);
    ys[i] = at.y(lat[i]);
  }
  const image = context.getImageData(0, 0, canvas.width, canvas.height);
  const pixels = new Uint32Array(image.data.buffer);
  const point = Math.round(POINT * ratio);
  for (const [name, size] of [['--ink', point + 2 * Math.max(1, Math.round(ratio))], ['--point', point]]) {
    const rgba = pixel(colour(name));
    for (let i = 0; i < lat.length; ++i) {
      const left = Math.round(xs[i] * ratio - size / 2);
      const top = Math.round(ys[i] * ratio - size / 2);
      const [x0, x1] = [Math.max(left, 0), Math.min(left + size, canvas.width)];
      for (let y = Math.max(top, 0); y < Math.min(top + size, canvas.height); ++y) {
        for (let x = y * canvas.width + x0, end = y * canvas.width + x1; x < end; ++x) pixels[x] = rgba;
      }
    }
  }
  context.putImageData(image, 0, 0);
  shown.xs = xs;
  shown.ys = ys;
  shown.cells = cells(xs, ys, width, height);
  if (shown.selected >= 0) {
    const [x, y] = [xs[shown.selected], ys[shown.selected]];
    context.lineWidth = 2;
    context.strokeStyle = colour('--ink');
    context.strokeRect(x - POINT * 1.5, y - POINT * 1.5, POINT * 3, POINT * 3);
  }
}

// A colour #rrggbb as the 32 bits of a pixel of ImageData, red in the lowest byte on a
// little-endian machine (those that browsers run on); opaque.
function pixel(hex) {
  const value = Number.parseInt(hex.slice(1), 16);
  return ((0xff << 24) | ((value & 0xff) << 16) | (value & 0xff00) | (value >>> 16)) >>> 0;
}

function reversed(points) {
  const out = new Float64Array(points.length);
  for (let i = 0; i < points.length; i += 2) {
    out[points.length - 2 - i] = points[i];
    out[points.length - 1 - i] = points[i + 1];
  }
  return out;
}

// A bar of a round length (1, 2 or 5 times a power of ten, in metres or kilometres) at
// most a quarter of the map wide, true along the meridians and along the frame's middle
// parallel.
function scaleBar(context, at, height, ink, paper) {
  const metresPerPixel = (Math.PI / 180) * EARTH_RADIUS / at.scale;
  const most = (context.canvas.clientWidth / 4) * metresPerPixel;
  const power = 10 ** Math.floor(Math.log10(most));
  const length = [5, 2, 1].map((k) => k * power).find((value) => value <= most);
  const pixels = length / metresPerPixel;
  const label = length >= 1000 ? `${(length / 1000).toLocaleString('en')} km` : `${length} m`;
  const [x, y] = [12, height - 14];
  context.font = '12px system-ui, sans-serif';
  context.lineWidth = 3;
  context.strokeStyle = paper;
  context.strokeRect(x, y - 5, pixels, 8);
  context.strokeText(label, x, y - 8);
  context.fillStyle = ink;
  context.fillRect(x, y, pixels, 3);
  context.fillRect(x, y - 5, 2, 8);
  context.fillRect(x + pixels - 2, y - 5, 2, 8);
  context.fillText(label, x, y - 8);
  $('mapCanvas').dataset.scale = label;
}

// The drawn points by the REACH-sized cell of the canvas they fall in, for finding the one
// under the pointer: the first point of each cell, and each point's next in its cell.
function cells(xs, ys, width, height) {
  const columns = Math.ceil(width / REACH) + 1;
  const rows = Math.ceil(height / REACH) + 1;
  const first = new Int32Array(columns * rows).fill(-1);
  const next = new Int32Array(xs.length).fill(-1);
  for (let i = xs.length - 1; i >= 0; --i) {
    const column = Math.floor(xs[i] / REACH);
    const row = Math.floor(ys[i] / REACH);
    if (column < 0 || row < 0 || column >= columns || row >= rows) continue;
    const cell = row * columns + column;
    next[i] = first[cell];
    first[cell] = i;
  }
  return { columns, rows, first, next };
}

// The drawn point nearest to (x, y) in CSS pixels, within REACH; -1 where there is none.
function nearest(x, y) {
  const { columns, rows, first, next } = shown.cells;
  let best = -1;
  let distance = REACH * REACH;
  const column = Math.floor(x / REACH);
  const row = Math.floor(y / REACH);
  for (let r = Math.max(row - 1, 0); r <= Math.min(row + 1, rows - 1); ++r) {
    for (let c = Math.max(column - 1, 0); c <= Math.min(column + 1, columns - 1); ++c) {
      for (let i = first[r * columns + c]; i >= 0; i = next[i]) {
        const d = (shown.xs[i] - x) ** 2 + (shown.ys[i] - y) ** 2;
        if (d <= distance) [best, distance] = [i, d];
      }
    }
  }
  return best;
}

// Selects a drawn point and shows its marker line and its result, read from the output.
async function select(index) {
  if (shown === null || index === shown.selected) return;
  shown.selected = index;
  draw();
  if (index < 0) {
    $('mapPoint').textContent = '';
    return;
  }
  const current = shown;
  const { resultAt, markerAt } = shown.map.drawn;
  const [marker, record] = await Promise.all([
    current.stdout.slice(markerAt[index], markerAt[index] + 79).arrayBuffer(),
    current.stdout.slice(resultAt[index], resultAt[index] + 65).text(),
  ]);
  if (current !== shown || current.selected !== index) return;
  $('mapPoint').textContent = `${text(new Uint8Array(marker)).trimEnd()}\n`
    + `${angle(record, 33, 2, 44)}, ${angle(record, 45, 3, 57)}, height ${heightOf(record)}`;
}

const canvas = $('mapCanvas');
canvas.addEventListener('pointermove', (event) => {
  if (shown === null) return;
  const box = canvas.getBoundingClientRect();
  const index = nearest(event.clientX - box.left, event.clientY - box.top);
  if (index >= 0) select(index);
});
canvas.addEventListener('focus', () => {
  if (shown !== null && shown.selected < 0 && shown.map.drawn.lat.length > 0) select(0);
});
// The arrow keys step through the drawn points in the listing's order; Home and End go to
// the first and the last.
canvas.addEventListener('keydown', (event) => {
  if (shown === null) return;
  const count = shown.map.drawn.lat.length;
  const steps = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };
  let index;
  if (event.key in steps) index = Math.min(Math.max(shown.selected + steps[event.key], 0), count - 1);
  else if (event.key === 'Home') index = 0;
  else if (event.key === 'End') index = count - 1;
  else return;
  event.preventDefault();
  select(index);
});
new ResizeObserver(() => draw()).observe(canvas);

$('stop').addEventListener('click', stop);
document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape' && running !== null) {
    event.preventDefault();
    stop();
  }
});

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
