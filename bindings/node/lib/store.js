'use strict';
// The shared store of the agent's region: typed values under keys, shared
// with every agent (kxagent.dll's SharedValue functions included). Each call
// holds the region's lock for a moment.
const { native } = require('./native');
const { Result, check } = require('./results');
const { readBytes, readUtf16, bytesOf, unitsOf } = require('./texts');
const { Kind } = require('./packet');
const { listKeys } = require('./list');

const GETTERS = {
  [Kind.INT32]: (api, agent, key) => {
    const out = [0];
    check('KxLinkStoreGetInt32', api.KxLinkStoreGetInt32(agent, key, out));
    return out[0];
  },
  [Kind.INT64]: (api, agent, key) => {
    const out = [0];
    check('KxLinkStoreGetInt64', api.KxLinkStoreGetInt64(agent, key, out));
    return BigInt(out[0]);
  },
  [Kind.TEXT]: (api, agent, key) => getTextBytes(api, agent, key).toString('utf8'),
  [Kind.WIDE]: (api, agent, key) =>
    readUtf16('KxLinkStoreGetWideUtf16', (buffer, size, needed) =>
      api.KxLinkStoreGetWideUtf16(agent, key, buffer, size, needed)),
};
const KIND_NAMES = ['empty', 'text', 'int32', 'int64', 'wide'];

function getTextBytes(api, agent, key) {
  return readBytes('KxLinkStoreGetText', (buffer, size, needed) => api.KxLinkStoreGetText(agent, key, buffer, size, needed));
}

class Store {
  constructor(agent) {
    this.agent = agent;
  }

  setInt32(key, value) {
    check('KxLinkStoreSetInt32', native().KxLinkStoreSetInt32(this.agent.handle(), key, value | 0));
  }

  setInt64(key, value) {
    check('KxLinkStoreSetInt64', native().KxLinkStoreSetInt64(this.agent.handle(), key, BigInt.asIntN(64, BigInt(value))));
  }

  // A narrow text: a string as UTF-8, a Buffer as given; it ends at its
  // first NUL when read.
  setText(key, text) {
    const bytes = bytesOf(text);
    check('KxLinkStoreSetText', native().KxLinkStoreSetText(this.agent.handle(), key, bytes, bytes.length));
  }

  setWide(key, text) {
    const units = unitsOf(text);
    check('KxLinkStoreSetWideUtf16', native().KxLinkStoreSetWideUtf16(this.agent.handle(), key, units, units.length / 2));
  }

  // The value under the key as its kind gives it (number, bigint, string),
  // or undefined when the key is absent.
  get(key) {
    const kind = this.kind(key);
    return kind === undefined ? undefined : GETTERS[Kind[kind.toUpperCase()]](native(), this.agent.handle(), key);
  }

  // A narrow text's bytes, or undefined when the key is absent.
  getTextBytes(key) {
    return this.has(key) ? getTextBytes(native(), this.agent.handle(), key) : undefined;
  }

  // 'int32', 'int64', 'text' or 'wide'; undefined when the key is absent.
  kind(key) {
    const out = [0];
    const code = native().KxLinkStoreKind(this.agent.handle(), key, out);
    if (code === Result.NOT_FOUND) {
      return undefined;
    }
    check('KxLinkStoreKind', code);
    return KIND_NAMES[out[0]];
  }

  has(key) {
    return this.kind(key) !== undefined;
  }

  // true when the key was there.
  remove(key) {
    const code = native().KxLinkStoreRemove(this.agent.handle(), key);
    if (code === Result.NOT_FOUND) {
      return false;
    }
    check('KxLinkStoreRemove', code);
    return true;
  }

  // The keys beginning with the prefix ('' or none: all), in the store's order.
  keys(prefix = '') {
    return listKeys(this.agent.handle(), prefix);
  }
}

module.exports = { Store };
