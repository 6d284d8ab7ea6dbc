'use strict';
// kxlink.dll's result codes, and the error every failed call throws with
// the code, its name and the DLL's own words for it.
const { native } = require('./native');

const RESULTS = [
  'OK', 'NULL_ARGUMENT', 'CLOSED_HANDLE', 'BUFFER_TOO_SMALL', 'NAME_TOO_LONG', 'INVALID_UTF8',
  'INVALID_ARGUMENT', 'WRONG_THREAD', 'BUSY', 'NAME_HELD', 'OPEN_FAILED', 'NO_SUCH_AGENT',
  'PEER_GONE', 'NOT_QUEUED', 'TIMED_OUT', 'NO_REPLY', 'NOT_FOUND', 'WRONG_KIND', 'END_OF_PACKET',
  'READ_ONLY', 'TOO_LARGE', 'OUT_OF_MEMORY', 'INTERNAL_ERROR', 'REGION_BUSY',
];
const Result = Object.freeze(Object.fromEntries(RESULTS.map((name, code) => [name, code])));

class LinkError extends Error {
  constructor(call, code) {
    super(`${call}: ${native().KxLinkResultText(code)}`);
    this.name = 'LinkError';
    this.call = call;
    this.code = code;
    this.result = RESULTS[code] || 'UNKNOWN';
  }
}

// Throws a LinkError for any result but OK.
function check(call, code) {
  if (code !== Result.OK) {
    throw new LinkError(call, code);
  }
}

module.exports = { Result, LinkError, check };
