'use strict';
// A packet as a JS value: a command id and typed values, read back in the
// order written. It is turned into a native packet only for the moment of a
// call, so a received packet outlives its callback and nothing needs freeing.
const { native } = require('./native');
const { Result, check } = require('./results');
const { readBytes, readUtf16, bytesOf, unitsOf } = require('./texts');

const Kind = Object.freeze({ EMPTY: 0, TEXT: 1, INT32: 2, INT64: 3, WIDE: 4 });
const KIND_NAMES = ['empty', 'text', 'int32', 'int64', 'wide'];
const INVALID_COMMAND = -559038737;

class Packet {
  constructor(command = INVALID_COMMAND, values = []) {
    this.command = command | 0;
    this.values = values;
    this.cursor = 0;
  }

  writeInt32(value) {
    if (!Number.isInteger(value) || value < -0x80000000 || value > 0xffffffff) {
      throw new RangeError(`${value} is no 32-bit integer`);
    }
    return this.push('int32', value | 0);
  }

  writeInt64(value) {
    return this.push('int64', BigInt.asIntN(64, BigInt(value)));
  }

  // A narrow text: a string goes as its UTF-8 bytes, a Buffer as given.
  writeText(text) {
    return this.push('text', Buffer.from(bytesOf(text)));
  }

  // A wide text (UTF-16 on the wire): the string's own units.
  writeWide(text) {
    unitsOf(text);
    return this.push('wide', text);
  }

  writeEmpty() {
    return this.push('empty', null);
  }

  push(kind, value) {
    this.values.push({ kind, value });
    return this;
  }

  // The next value's kind ('int32', ...), or undefined after the last.
  nextKind() {
    const next = this.values[this.cursor];
    return next ? next.kind : undefined;
  }

  readInt32() {
    return this.take('int32');
  }

  readInt64() {
    return this.take('int64');
  }

  // A narrow text as UTF-8; readTextBytes gives its bytes (a game's texts
  // are in its ANSI code page).
  readText() {
    return this.take('text').toString('utf8');
  }

  readTextBytes() {
    return Buffer.from(this.take('text'));
  }

  readWide() {
    return this.take('wide');
  }

  skip() {
    this.take(this.nextKind());
  }

  rewind() {
    this.cursor = 0;
  }

  take(kind) {
    const next = this.values[this.cursor];
    if (!next) {
      throw new RangeError('the packet has no further value');
    }
    if (next.kind !== kind) {
      throw new TypeError(`the next value is ${next.kind}, not ${kind}`);
    }
    this.cursor += 1;
    return next.value;
  }
}

const WRITERS = {
  int32: (api, handle, value) => api.KxLinkPacketWriteInt32(handle, value),
  int64: (api, handle, value) => api.KxLinkPacketWriteInt64(handle, value),
  text: (api, handle, value) => api.KxLinkPacketWriteText(handle, value, value.length),
  wide: (api, handle, value) => {
    const units = unitsOf(value);
    return api.KxLinkPacketWriteWideUtf16(handle, units, units.length / 2);
  },
  empty: (api, handle) => api.KxLinkPacketWriteEmpty(handle),
};

// Writes the packet's command and values into a native packet.
function fill(api, handle, packet) {
  check('KxLinkPacketSetCommand', api.KxLinkPacketSetCommand(handle, packet.command));
  for (const { kind, value } of packet.values) {
    check(`KxLinkPacketWrite (${kind})`, WRITERS[kind](api, handle, value));
  }
}

function createNative(packet) {
  const api = native();
  const out = [null];
  check('KxLinkPacketCreate', api.KxLinkPacketCreate(out));
  try {
    if (packet) {
      fill(api, out[0], packet);
    }
  } catch (error) {
    api.KxLinkPacketDestroy(out[0]);
    throw error;
  }
  return out[0];
}

function destroyNative(handle) {
  native().KxLinkPacketDestroy(handle);
}

const READERS = {
  [Kind.EMPTY]: (api, handle) => (check('KxLinkPacketSkip', api.KxLinkPacketSkip(handle)), null),
  [Kind.INT32]: (api, handle) => {
    const out = [0];
    check('KxLinkPacketReadInt32', api.KxLinkPacketReadInt32(handle, out));
    return out[0];
  },
  [Kind.INT64]: (api, handle) => {
    const out = [0];
    check('KxLinkPacketReadInt64', api.KxLinkPacketReadInt64(handle, out));
    return BigInt(out[0]);
  },
  [Kind.TEXT]: (api, handle) =>
    readBytes('KxLinkPacketReadText', (buffer, size, needed) => api.KxLinkPacketReadText(handle, buffer, size, needed)),
  [Kind.WIDE]: (api, handle) =>
    readUtf16('KxLinkPacketReadWideUtf16', (buffer, size, needed) =>
      api.KxLinkPacketReadWideUtf16(handle, buffer, size, needed)),
};

// Reads a native packet's command and values (from its cursor on) into a
// Packet; a rest that does not decode ends the values.
function readNative(handle) {
  const api = native();
  const command = [0];
  check('KxLinkPacketGetCommand', api.KxLinkPacketGetCommand(handle, command));
  const packet = new Packet(command[0]);
  const kind = [0];
  while (api.KxLinkPacketNextKind(handle, kind) === Result.OK) {
    packet.push(KIND_NAMES[kind[0]], READERS[kind[0]](api, handle));
  }
  return packet;
}

module.exports = { Packet, Kind, INVALID_COMMAND, createNative, destroyNative, fill, readNative };
