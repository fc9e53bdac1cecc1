// One run of xyz2geo off the page's thread, a classic worker started from a blob: URL with
// the host (runProgram) in front of this text: reads the listing in slices as the program
// asks for input, gathers what it writes and reads its records as they come, and posts
// its progress, then its output, report, exit status and what the records hold.
// SPDX-License-Identifier: MIT
'use strict';

// Bytes read from the file at a time; standard output is gathered in pieces of this size.
const SLICE_BYTES = 1 << 20;
// Records kept as text for the page's preview, and bytes of the input kept to show a file
// without markers.
const PREVIEW_RECORDS = 36;
const FIRST_BYTES = 512;
// The map's thinning: at most one point in each cell of a grid this many cells across the
// framed extent, the first in the listing, so that a million points draw as fast as the
// map has pixels.
const GRID_CELLS = 1000;

const CR = 13;
const LF = 10;
const BLANK = 32;
const ASTERISK = 42;
const MARKER_BYTES = 79;
const RESULT_BYTES = 65;
const RESULT_BLANKS = 33;

// The first bytes of the numeric fields of a result record (degrees, minutes and seconds
// of latitude and of longitude, then the height), and the bytes of the hemisphere letters.
const FIELDS = [33, 35, 37, 45, 48, 50, 58];
const NORTH_SOUTH = 44;
const EAST_WEST = 57;
const SOUTH = 0x53;
const WEST = 0x57;

// Standard output as a Blob made of full pieces: each piece is copied into a Blob of its
// own when full, so one buffer serves the whole run and the output lies in the browser's
// Blob storage rather than in the worker's memory. Each piece, and at the end the part
// of one, goes to read(bytes) first, so that the records are read in a few large pieces
// rather than in the program's many small writes (one for each record).
class Gathered {
  #blobs = [];
  #piece = new Uint8Array(SLICE_BYTES);
  #used = 0;
  #read;

  constructor(read) {
    this.#read = read;
  }

  add(bytes) {
    for (let at = 0; at < bytes.length; ) {
      const count = Math.min(bytes.length - at, this.#piece.length - this.#used);
      this.#piece.set(bytes.subarray(at, at + count), this.#used);
      this.#used += count;
      at += count;
      if (this.#used === this.#piece.length) {
        this.#read(this.#piece);
        this.#blobs.push(new Blob([this.#piece]));
        this.#used = 0;
      }
    }
  }

  blob() {
    const last = this.#piece.subarray(0, this.#used);
    this.#read(last);
    return new Blob([...this.#blobs, last]);
  }
}

// A growing array of doubles.
class Doubles {
  values = new Float64Array(1 << 12);
  length = 0;

  push(value) {
    if (this.length === this.values.length) {
      const grown = new Float64Array(this.values.length * 2);
      grown.set(this.values);
      this.values = grown;
    }
    this.values[this.length++] = value;
  }
}

// The records of standard output, read in the pieces that Gathered makes of it. Every line
// end the program writes is CR LF or a lone CR, so the text between two CRs, without the
// LF that may lead it, is one record, or the bytes of a new page (FF BS SP), or nothing.
// A record of 79 bytes is a marker; one of 65 that starts with 33 blanks is a result,
// whose fields give a point when its latitude and longitude hold digits. A record is read
// where it lies in its piece; only one that a piece's end cuts is copied, its first bytes.
class Records {
  markers = 0;
  results = 0;
  asterisks = 0;
  preview = [];
  // The points: latitude and longitude in degrees (north and east positive), and where
  // each point's result record and its marker start in the output.
  lat = new Doubles();
  lon = new Doubles();
  resultAt = new Doubles();
  markerAt = new Doubles();

  // The start of a record cut by the end of a piece, and its length so far.
  #cut = new Uint8Array(MARKER_BYTES + 1);
  #length = 0;
  #start = 0;
  #written = 0;
  #lastMarker = -1;

  add(bytes) {
    for (let at = 0; at < bytes.length; ) {
      const cr = bytes.indexOf(CR, at);
      const end = cr === -1 ? bytes.length : cr;
      if (cr === -1 || this.#length > 0) {
        const copied = Math.min(end - at, Math.max(this.#cut.length - this.#length, 0));
        this.#cut.set(bytes.subarray(at, at + copied), this.#length);
        this.#length += end - at;
        if (cr === -1) break;
        this.#record(this.#cut, 0, this.#length);
        this.#length = 0;
      } else {
        this.#record(bytes, at, end - at);
      }
      at = cr + 1;
      this.#start = this.#written + at;
    }
    this.#written += bytes.length;
  }

  // Ends the run's last record, which no CR follows (a run whose output ends normally has
  // none).
  finish() {
    if (this.#length > 0) this.#record(this.#cut, 0, this.#length);
    this.#length = 0;
  }

  // The record of length bytes at from in line (of which only the first 80 need be there).
  #record(line, from, length) {
    if (length > 0 && line[from] === LF) {
      ++from;
      --length;
      ++this.#start;
    }
    const kept = Math.min(length, this.#cut.length);
    if (length === MARKER_BYTES) {
      ++this.markers;
      this.#lastMarker = this.#start;
    } else if (length === RESULT_BYTES && blanks(line, from, RESULT_BLANKS)) {
      ++this.results;
      this.#point(line, from);
    } else {
      let visible = kept;
      while (visible > 0 && line[from + visible - 1] <= BLANK) --visible;
      if (visible === 0) return;
    }
    if (this.preview.length < PREVIEW_RECORDS) this.preview.push(line.slice(from, from + kept));
  }

  // The point of the result record at from in line. A field of asterisks is wholly
  // asterisks, and a field of digits holds none.
  #point(line, from) {
    for (let i = 0; i < FIELDS.length; ++i) if (line[from + FIELDS[i]] === ASTERISK) ++this.asterisks;
    const lat = angle(line, from + 33, 2);
    const lon = angle(line, from + 45, 3);
    if (Number.isNaN(lat) || Number.isNaN(lon) || this.#lastMarker < 0) return;
    this.lat.push(line[from + NORTH_SOUTH] === SOUTH ? -lat : lat);
    this.lon.push(line[from + EAST_WEST] === WEST ? -lon : lon);
    this.resultAt.push(this.#start);
    this.markerAt.push(this.#lastMarker);
  }
}

// Whether the count bytes of line from from on are blanks.
function blanks(line, from, count) {
  for (let i = from; i < from + count; ++i) if (line[i] !== BLANK) return false;
  return true;
}

// The number that the digits of line from first to end write, NaN for asterisks.
function digits(line, first, end) {
  let value = 0;
  for (let i = first; i < end; ++i) {
    const digit = line[i] - 0x30;
    if (digit < 0 || digit > 9) return NaN;
    value = value * 10 + digit;
  }
  return value;
}

// The angle in degrees of the degrees (of the given number of digits), minutes and
// seconds from byte at of a result record's line; seconds are counted in units of 0.00001
// second, 3.6e8 of them to a degree.
function angle(line, at, degreeDigits) {
  const minutesAt = at + degreeDigits;
  return digits(line, at, minutesAt) + digits(line, minutesAt, minutesAt + 2) / 60
    + digits(line, minutesAt + 2, minutesAt + 9) / 3.6e8;
}

// The points' extent, framed for the map: the longitudes taken across the widest gap
// between them, so that points on both sides of the 180th meridian lie together (east
// may then exceed 180), with the indices of the points that reach each side; then a
// frame around it, a tenth wider on each side and at least two degrees across, on a
// plate carrée whose longitudes are shortened by the cosine of the frame's middle
// latitude.
function frame(records) {
  const count = records.lat.length;
  const lat = records.lat.values;
  const lon = records.lon.values;
  const bins = new Uint8Array(360);
  for (let i = 0; i < count; ++i) bins[Math.min(359, Math.floor(lon[i] + 180))] = 1;
  // The widest run of empty one-degree bins, around the circle; the extent starts after it.
  let widest = 0;
  let after = 0;
  for (let first = 0; first < 360; ++first) {
    if (bins[first] || !bins[(first + 359) % 360]) continue;
    let run = 0;
    while (run < 360 && !bins[(first + run) % 360]) ++run;
    if (run > widest) {
      widest = run;
      after = (first + run) % 360;
    }
  }
  const start = widest === 0 ? -180 : after - 180;
  const sides = { south: 0, north: 0, west: 0, east: 0 };
  const value = { south: Infinity, north: -Infinity, west: Infinity, east: -Infinity };
  for (let i = 0; i < count; ++i) {
    const x = lon[i] < start ? lon[i] + 360 : lon[i];
    if (lat[i] < value.south) [value.south, sides.south] = [lat[i], i];
    if (lat[i] > value.north) [value.north, sides.north] = [lat[i], i];
    if (x < value.west) [value.west, sides.west] = [x, i];
    if (x > value.east) [value.east, sides.east] = [x, i];
  }
  const middle = (value.south + value.north) / 2;
  const shortening = Math.max(Math.cos((middle * Math.PI) / 180), 0.05);
  const width = Math.max((value.east - value.west) * shortening * 1.2, 2);
  const height = Math.max((value.north - value.south) * 1.2, 2);
  const centre = [(value.west + value.east) / 2, middle];
  return {
    sides, centre, shortening, width, height, start,
  };
}

// The points that the map draws: the first of each cell of the grid over the frame, in
// the listing's order, with their latitudes, longitudes and places in the output.
function thin(records, framed) {
  const count = records.lat.length;
  const size = Math.max(framed.width, framed.height) / GRID_CELLS;
  const columns = Math.ceil(framed.width / size) + 1;
  const rows = Math.ceil(framed.height / size) + 1;
  const taken = new Uint8Array(columns * rows);
  const kept = new Int32Array(count);
  let drawn = 0;
  const [x0, y0] = [framed.centre[0] - framed.width / 2 / framed.shortening,
    framed.centre[1] - framed.height / 2];
  for (let i = 0; i < count; ++i) {
    let x = records.lon.values[i];
    if (x < framed.start) x += 360;
    const column = Math.floor(((x - x0) * framed.shortening) / size);
    const row = Math.floor((records.lat.values[i] - y0) / size);
    const cell = Math.min(Math.max(row, 0), rows - 1) * columns
      + Math.min(Math.max(column, 0), columns - 1);
    if (taken[cell]) continue;
    taken[cell] = 1;
    kept[drawn++] = i;
  }
  const pick = ({ values }) => {
    const picked = new Float64Array(drawn);
    for (let k = 0; k < drawn; ++k) picked[k] = values[kept[k]];
    return picked;
  };
  return {
    lat: pick(records.lat), lon: pick(records.lon),
    resultAt: pick(records.resultAt), markerAt: pick(records.markerAt),
  };
}

// Posts {started} as it begins, {progress} (the fraction of the file read, after each
// slice), then one of {status, stdout (a Blob), stderr (text), records, firstBytes, map}
// and {error} when the program could not run.
onmessage = ({ data: { module, file } }) => {
  postMessage({ started: true });
  const reader = new FileReaderSync();
  let slice = new Uint8Array(0);
  let sliceAt = 0;
  let fileAt = 0;
  let firstBytes = null;
  const records = new Records();
  const stdout = new Gathered((bytes) => records.add(bytes));
  const decoder = new TextDecoder();
  let stderr = '';
  const io = {
    read(view) {
      if (sliceAt === slice.length) {
        if (fileAt >= file.size) return 0;
        try {
          const end = Math.min(fileAt + SLICE_BYTES, file.size);
          slice = new Uint8Array(reader.readAsArrayBuffer(file.slice(fileAt, end)));
        } catch (error) {
          // The file changed or went away after it was chosen: a read error to the
          // program, which reports it as it does on Linux.
          throw Object.assign(new Error(error.message), { code: 'EIO' });
        }
        // A file that has shrunk without the browser noticing ends where it ends now.
        if (slice.length === 0) return 0;
        firstBytes ??= slice.slice(0, FIRST_BYTES);
        sliceAt = 0;
        fileAt += slice.length;
        postMessage({ progress: fileAt / file.size });
      }
      const count = Math.min(view.length, slice.length - sliceAt);
      view.set(slice.subarray(sliceAt, sliceAt + count));
      sliceAt += count;
      return count;
    },
    write(fd, bytes) {
      if (fd === 1) stdout.add(bytes);
      else stderr += decoder.decode(bytes, { stream: true });
    },
  };
  let status;
  try {
    status = runProgram(module, io);
  } catch (error) {
    postMessage({ error: error.message });
    return;
  }
  const output = stdout.blob();
  records.finish();
  let map = null;
  if (records.lat.length > 0) {
    const framed = frame(records);
    const { south, north, west, east } = framed.sides;
    const sides = {
      south: records.lat.values[south], north: records.lat.values[north],
      west: records.lon.values[west], east: records.lon.values[east],
    };
    map = { ...framed, sides, points: records.lat.length, drawn: thin(records, framed) };
  }
  postMessage({
    status, stdout: output, stderr: stderr + decoder.decode(),
    records: {
      markers: records.markers, results: records.results, asterisks: records.asterisks,
      preview: records.preview,
    },
    firstBytes: firstBytes ?? new Uint8Array(0), map,
  });
};
