'use strict';
// kxlink for Node: any Node or Electron program as an agent of the desktop,
// on kxlink.dll through koffi (no native add-on, nothing to rebuild per Node
// or Electron version). docs/node.md has the quickstart and the rules.
const { native } = require('./native');
const { Result, LinkError } = require('./results');
const { readUtf8 } = require('./texts');
const { Packet, Kind, INVALID_COMMAND } = require('./packet');
const { Agent } = require('./agent');

const Role = Object.freeze({ IM: 0, LAUNCHER: 1, GAME: 2 });

// The agent name of a role: 'kx_im_name_', 'kx_vnlauncher_name_', or a
// game's with its suffix ('kx_vngame_<suffix>_name_').
function roleName(role, suffix = null) {
  const api = native();
  if (role === Role.GAME && typeof suffix !== 'string') {
    throw new LinkError('KxLinkRoleName', Result.NULL_ARGUMENT);
  }
  return readUtf8('KxLinkRoleName', (buffer, size, needed) => api.KxLinkRoleName(role, suffix, buffer, size, needed));
}

// Opens an agent under `name` on this thread; `receiver(message, agent)`
// gets every post, request and wake, and what it returns (a Packet) answers
// a request. Throws a LinkError (NAME_HELD when a live agent holds the name:
// that one was woken).
function open(name, receiver = () => undefined, options = {}) {
  const agent = new Agent(receiver, options);
  agent.open(name);
  return agent;
}

function openRole(role, suffix, receiver, options) {
  return open(roleName(role, suffix), receiver, options);
}

function version() {
  return native().KxLinkVersion();
}

function resultText(code) {
  return native().KxLinkResultText(code);
}

module.exports = { open, openRole, roleName, version, resultText, Agent, Packet, Kind, Role, Result, LinkError, INVALID_COMMAND, CENTER_NAME: 'kx_center_name_' };
