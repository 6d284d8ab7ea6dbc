'use strict';
// Texts through the DLL's buffers: JS strings go in as UTF-16 (their own
// units, so that every string round-trips) or as UTF-8 bytes, and come back
// through a scratch buffer that grows to the size a text needs.
const { Result, check } = require('./results');

let scratch = Buffer.alloc(4096);

// Calls read(buffer, size, needed) and returns the bytes written, NUL
// excluded; `unit` is the size of one unit of `size` (2 for UTF-16).
function readInto(call, unit, read) {
  const needed = [0];
  let code = read(scratch, scratch.length / unit, needed);
  if (code === Result.BUFFER_TOO_SMALL) {
    scratch = Buffer.alloc(Math.max(needed[0] * unit, scratch.length * 2));
    code = read(scratch, scratch.length / unit, needed);
  }
  check(call, code);
  return scratch.subarray(0, (needed[0] - 1) * unit);
}

function readUtf8(call, read) {
  return readInto(call, 1, read).toString('utf8');
}

function readBytes(call, read) {
  return Buffer.from(readInto(call, 1, read));
}

function readUtf16(call, read) {
  return readInto(call, 2, read).toString('utf16le');
}

// A narrow text's bytes: a Buffer or Uint8Array as given, a string as UTF-8.
function bytesOf(text) {
  if (typeof text === 'string') {
    return Buffer.from(text, 'utf8');
  }
  if (text instanceof Uint8Array) {
    return text;
  }
  throw new TypeError('a text is a string, a Buffer or a Uint8Array');
}

function unitsOf(text) {
  if (typeof text !== 'string') {
    throw new TypeError('a wide text is a string');
  }
  return Buffer.from(text, 'utf16le');
}

module.exports = { readUtf8, readBytes, readUtf16, bytesOf, unitsOf };
