// One run of xyz2geo off the page's thread: reads the listing in slices as the program asks
// for input, gathers what it writes, and posts its progress, then its output, report and
// exit status.
// SPDX-License-Identifier: MIT
import { runProgram } from './host.js';

// Bytes read from the file at a time; standard output is gathered in pieces of this size.
const SLICE_BYTES = 1 << 20;

// Standard output as a Blob made of full pieces: each piece is copied into a Blob of its
// own when full, so one buffer serves the whole run and the output lies in the browser's
// Blob storage rather than in the worker's memory.
class Gathered {
  #blobs = [];
  #piece = new Uint8Array(SLICE_BYTES);
  #used = 0;

  add(bytes) {
    for (let at = 0; at < bytes.length; ) {
      const count = Math.min(bytes.length - at, this.#piece.length - this.#used);
      this.#piece.set(bytes.subarray(at, at + count), this.#used);
      this.#used += count;
      at += count;
      if (this.#used === this.#piece.length) {
        this.#blobs.push(new Blob([this.#piece]));
        this.#used = 0;
      }
    }
  }

  blob() {
    return new Blob([...this.#blobs, this.#piece.subarray(0, this.#used)]);
  }
}

// Posts {progress} (the fraction of the file read, after each slice), then one of
// {status, stdout (a Blob), stderr (text)} and {error} when the program could not run.
onmessage = ({ data: { module, file } }) => {
  const reader = new FileReaderSync();
  let slice = new Uint8Array(0);
  let slice_at = 0;
  let file_at = 0;
  const stdout = new Gathered();
  const decoder = new TextDecoder();
  let stderr = '';
  const io = {
    read(view) {
      if (slice_at === slice.length) {
        if (file_at >= file.size) return 0;
        try {
          const end = Math.min(file_at + SLICE_BYTES, file.size);
          slice = new Uint8Array(reader.readAsArrayBuffer(file.slice(file_at, end)));
        } catch (error) {
          // The file changed or went away after it was chosen: a read error to the
          // program, which reports it as it does on Linux.
          throw Object.assign(new Error(error.message), { code: 'EIO' });
        }
        // A file that has shrunk without the browser noticing ends where it ends now.
        if (slice.length === 0) return 0;
        slice_at = 0;
        file_at += slice.length;
        postMessage({ progress: file_at / file.size });
      }
      const count = Math.min(view.length, slice.length - slice_at);
      view.set(slice.subarray(slice_at, slice_at + count));
      slice_at += count;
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
  postMessage({ status, stdout: stdout.blob(), stderr: stderr + decoder.decode() });
};
