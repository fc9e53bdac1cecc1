// Packs files into a ZIP whose bytes depend only on the files' contents, their order and
// one given time: every entry holds that time, mode 0644 and no extra fields (no owner, no
// other times), so that the same sources give the same ZIP on any machine.
//   node makeZip.js OUTPUT SECONDS PREFIX FOLDER FILE...
// Stores FOLDER/FILE as PREFIX/FILE for each FILE in the order given, deflated, with the
// time SECONDS (since 1970-01-01 00:00:00 UTC; a time before 1980, the first a ZIP can
// hold, is written as 1980-01-01 00:00:00).
// SPDX-License-Identifier: MIT
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateRawSync } from 'node:zlib';

const [output, seconds, prefix, folder, ...files] = process.argv.slice(2);
if (files.length === 0 || !/^[0-9]+$/.test(seconds)) {
  console.error('usage: node makeZip.js OUTPUT SECONDS PREFIX FOLDER FILE...');
  process.exit(2);
}

// The CRC-32 of ZIP (reflected polynomial 0xedb88320).
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// The time as MS-DOS date and time fields, in UTC, to two seconds.
const when = new Date(Math.max(Number(seconds), 315532800) * 1000);
const dosTime = (when.getUTCHours() << 11) | (when.getUTCMinutes() << 5) | (when.getUTCSeconds() >> 1);
const dosDate = ((when.getUTCFullYear() - 1980) << 9) | ((when.getUTCMonth() + 1) << 5) | when.getUTCDate();

// A record of little-endian fields, each [size in bytes, value] or a byte array.
function record(...fields) {
  const parts = fields.map((field) => {
    if (!Array.isArray(field)) return Buffer.from(field);
    const [size, value] = field;
    const part = Buffer.alloc(size);
    if (size === 2) part.writeUInt16LE(value);
    else part.writeUInt32LE(value);
    return part;
  });
  return Buffer.concat(parts);
}

const VERSION = 20; // 2.0: deflate
const MADE_ON_UNIX = 3 << 8; // the upper byte of "version made by": the mode is a Unix one
const DEFLATE = 8;
const MAXIMUM = 2; // general-purpose flags: deflated at the greatest compression
const MODE = 0o100644; // a regular file, rw-r--r--

const local = [];
const central = [];
let offset = 0;
for (const file of files) {
  const name = Buffer.from(`${prefix}/${file}`, 'utf8');
  const data = readFileSync(join(folder, file));
  const packed = deflateRawSync(data, { level: 9 });
  const crc = crc32(data);
  const common = [[2, MAXIMUM], [2, DEFLATE], [2, dosTime], [2, dosDate], [4, crc],
                  [4, packed.length], [4, data.length], [2, name.length], [2, 0]];
  const header = record([4, 0x04034b50], [2, VERSION], ...common, name);
  central.push(record([4, 0x02014b50], [2, MADE_ON_UNIX | VERSION], [2, VERSION], ...common,
                      [2, 0], [2, 0], [2, 0], [4, (MODE << 16) >>> 0], [4, offset], name));
  local.push(header, packed);
  offset += header.length + packed.length;
}
const directory = Buffer.concat(central);
const end = record([4, 0x06054b50], [2, 0], [2, 0], [2, files.length], [2, files.length],
                   [4, directory.length], [4, offset], [2, 0]);
writeFileSync(output, Buffer.concat([...local, directory, end]));
