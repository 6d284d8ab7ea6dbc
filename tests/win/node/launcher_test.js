'use strict';
// A launcher-style program on the binding in the center region: it starts
// a game (kxpeer as kx_vngame_node_name_), sees it in the agent list,
// answers its request, sends it a request and posts to it, and sees it leave.
//   launcher_test.js <kxpeer.exe> <folder for the game's output>
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const kx = require('kxlink');
const { runCases, windowsPath, until, readLines } = require('./support');

const [kxpeer, work] = process.argv.slice(2).map(windowsPath);
const GAME = kx.roleName(kx.Role.GAME, 'node');

// Starts kxpeer with its output in a file (pipes of Windows Node under Wine
// are not to be trusted); resolves with its exit code and lines.
function startPeer(name, args) {
  const log = path.join(work, `${name}.log`);
  const out = fs.openSync(log, 'w');
  const child = childProcess.spawn(kxpeer, args, { stdio: ['ignore', out, out] });
  fs.closeSync(out);
  const ended = new Promise((resolve) => child.on('exit', (code) => resolve({ code, lines: readLines(log) })));
  return { log, ended };
}

async function main() {
  fs.mkdirSync(work, { recursive: true });
  const requests = [];
  const launcher = kx.openRole(kx.Role.LAUNCHER, null, (message) => {
    if (message.kind !== 'request') {
      return undefined;
    }
    requests.push(message);
    return new kx.Packet(301).writeWide(`welcome, ${message.packet.readText()} \u263a`).writeInt64(-2n);
  });
  const lists = [];
  launcher.on('agents', (agents) => lists.push(agents));
  const games = () => (lists.length ? lists[lists.length - 1] : []).filter((entry) => entry.name === GAME && entry.alive);

  const game = startPeer('game', ['--as', 'game:node', '--listen', '--send', 'launcher', '300', 'str:hello',
    '--reply', '400 i32:7 wstr:ready', '--count', '2', '--timeout', '60']);
  await runCases([
    ['the game appears in the agent list with its process', async () => {
      const entry = await until('the game in the list', () => games()[0]);
      assert.ok(entry.processId > 0 && /kxpeer\.exe$/i.test(entry.executable), JSON.stringify(entry));
    }],
    ["the game's request is answered", async () => {
      const request = await until("the game's request", () => requests[0]);
      assert.strictEqual(request.senderName, GAME);
      assert.strictEqual(request.packet.command, 300);
      await until('the reply printed by the game', () =>
        readLines(game.log).includes('reply from kx_vnlauncher_name_ command 301: wstr:"welcome, hello \u263a" i64:-2'));
    }],
    ['a request to the game gets its reply', async () => {
      const reply = await launcher.request(GAME, new kx.Packet(310), { timeout: 5000 });
      assert.strictEqual(reply.command, 400);
      assert.strictEqual(reply.readInt32(), 7);
      assert.strictEqual(reply.readWide(), 'ready');
    }],
    ['a post reaches the game, which then ends and leaves the list', async () => {
      const { node } = launcher.agents().find((entry) => entry.name === launcher.name);
      launcher.post(GAME, new kx.Packet(302).writeWide('\u4f60\u597d').writeInt32(-1));
      const { code, lines } = await game.ended;
      assert.strictEqual(code, 0, lines.join('\n'));
      assert.ok(lines.some((line) => line.endsWith(`post from kx_vnlauncher_name_ (node ${node}` +
        ') command 302: wstr:\u4f60\u597d i32:-1')), lines.join('\n'));
      await until('the game gone from the list', () => lists.length && games().length === 0);
    }],
  ]);
  await launcher.close();
}

main();
