'use strict';
// Lists taken at one moment: the desktop's agents and store keys, read into
// JS arrays and freed at once.
const { native } = require('./native');
const { check } = require('./results');
const { readUtf8 } = require('./texts');

function withList(call, take, read) {
  const api = native();
  const out = [null];
  check(call, take(api, out));
  try {
    const count = [0];
    check('KxLinkListCount', api.KxLinkListCount(out[0], count));
    const entries = [];
    for (let index = 0; index < count[0]; index += 1) {
      entries.push(read(api, out[0], index));
    }
    return entries;
  } finally {
    api.KxLinkListFree(out[0]);
  }
}

function entryName(api, list, index) {
  return readUtf8('KxLinkListName', (buffer, size, needed) => api.KxLinkListName(list, index, buffer, size, needed));
}

function agentEntry(api, list, index) {
  const info = {};
  check('KxLinkListAgentInfo', api.KxLinkListAgentInfo(list, index, info));
  const queued = [0];
  check('KxLinkListQueued', api.KxLinkListQueued(list, index, queued));
  return {
    name: entryName(api, list, index),
    alive: info.alive === 1,
    processId: info.processId,
    node: info.node,
    executable: readUtf8('KxLinkListExecutable', (buffer, size, needed) =>
      api.KxLinkListExecutable(list, index, buffer, size, needed)),
    queued: queued[0],
  };
}

function listAgents(handle) {
  return withList('KxLinkListAgents', (api, out) => api.KxLinkListAgents(handle, out), agentEntry);
}

function listKeys(handle, prefix) {
  return withList('KxLinkStoreListKeys', (api, out) => api.KxLinkStoreListKeys(handle, prefix, out), entryName);
}

module.exports = { listAgents, listKeys };
