'use strict';
// The binding against itself in a region of its own: agents of this process
// request from and post to each other, so the event loop's pump, the worker
// thread's requests and every conversion meet in one program.
const assert = require('assert');
const kx = require('kxlink');
const { runCases, until } = require('./support');

const region = `kx_node_binding_${process.pid}`;
const options = { region };

// Answers every request with its own values under command + 1 and keeps
// the posts.
function echoAgent(name) {
  const posts = [];
  const agent = kx.open(name, (message) => {
    if (message.kind === 'post') {
      posts.push(message);
      return undefined;
    }
    return new kx.Packet(message.packet.command + 1, message.packet.values);
  }, options);
  return { agent, posts };
}

const VALUES = [
  ['int32 limits', (p) => p.writeInt32(-0x80000000).writeInt32(0x7fffffff), [-0x80000000, 0x7fffffff]],
  ['int32 bit pattern', (p) => p.writeInt32(0xffffffff), [-1]],
  ['int64 limits', (p) => p.writeInt64(-(2n ** 63n)).writeInt64(2n ** 63n - 1n), [-(2n ** 63n), 2n ** 63n - 1n]],
  ['narrow bytes with NUL and UTF-8', (p) => p.writeText(Buffer.from([0x68, 0, 0xe4, 0xff])).writeText('h\u00e9'),
    [Buffer.from([0x68, 0, 0xe4, 0xff]), Buffer.from('h\u00e9')]],
  ['wide text with a pair and a lone surrogate', (p) => p.writeWide('\u4f60\ud83d\ude00\ud800z').writeWide(''),
    ['\u4f60\ud83d\ude00\ud800z', '']],
  ['empty value among others', (p) => p.writeInt32(1).writeEmpty().writeInt32(2), [1, null, 2]],
  ['a text larger than the scratch buffer', (p) => p.writeWide('x'.repeat(70000)), ['x'.repeat(70000)]],
];

function valuesOf(packet) {
  return packet.values.map(({ value }) => value);
}

async function main() {
  const b = echoAgent('node_b');
  const a = echoAgent('node_a');
  const cases = [];
  for (const [name, write, expected] of VALUES) {
    cases.push([`request round-trip: ${name}`, async () => {
      const sent = write(new kx.Packet(40));
      const reply = await a.agent.request('node_b', sent, { timeout: 5000 });
      assert.strictEqual(reply.command, 41);
      assert.deepStrictEqual(valuesOf(reply), expected);
      assert.deepStrictEqual(valuesOf(a.agent.requestSync('node_b', sent)), expected);
    }]);
  }
  cases.push(
    ['a post arrives with its sender through the timer pump', async () => {
      a.agent.post('node_b', new kx.Packet(7).writeWide('hi'));
      const post = await until('the post', () => b.posts.shift());
      assert.strictEqual(post.senderName, 'node_a');
      assert.strictEqual(post.packet.readWide(), 'hi');
      assert.throws(() => post.packet.readInt32(), RangeError);
    }],
    ['readers refuse a value of another kind without moving', () => {
      const packet = new kx.Packet(1).writeInt64(5n);
      assert.throws(() => packet.readInt32(), TypeError);
      assert.strictEqual(packet.readInt64(), 5n);
    }],
    ['errors carry the result', async () => {
      assert.throws(() => a.agent.post('nobody_here', new kx.Packet(1)), { result: 'NO_SUCH_AGENT', code: 11 });
      await assert.rejects(a.agent.request('nobody_here', new kx.Packet(1)), { name: 'LinkError', result: 'NO_SUCH_AGENT' });
      assert.throws(() => kx.roleName(kx.Role.GAME), { result: 'NULL_ARGUMENT' });
      assert.throws(() => kx.open('x'.repeat(1025), undefined, options), { result: 'NAME_TOO_LONG' });
    }],
    ['a request times out while the peer is busy', async () => {
      const slow = kx.open('node_slow', () => Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 600), options);
      const started = Date.now();
      await assert.rejects(a.agent.request('node_slow', new kx.Packet(1), { timeout: 200 }), { result: 'TIMED_OUT' });
      assert.ok(Date.now() - started < 3000);
      await slow.close();
    }],
    ['a second open of a held name fails and wakes the holder', async () => {
      const wakes = [];
      const holder = kx.open('node_held', (message) => wakes.push(message), options);
      assert.throws(() => kx.open('node_held', undefined, options), { result: 'NAME_HELD' });
      const wake = await until('the wake', () => wakes.find((m) => m.kind === 'wake'));
      assert.strictEqual(wake.packet.command, 0);
      await holder.close();
    }],
    ['a throwing receiver reaches the error event and the request gets an empty reply', async () => {
      const errors = [];
      const thrower = kx.open('node_thrower', () => {
        throw new Error('receiver failed');
      }, options);
      thrower.on('error', (error) => errors.push(error));
      const reply = a.agent.requestSync('node_thrower', new kx.Packet(1));
      assert.strictEqual(reply.command, kx.INVALID_COMMAND);
      assert.strictEqual(reply.values.length, 0);
      assert.strictEqual(errors[0].message, 'receiver failed');
      await thrower.close();
    }],
    ['the agent list and its changes', async () => {
      const seen = [];
      a.agent.on('agents', (agents) => seen.push(agents.map((entry) => entry.name)));
      await until('the first list', () => seen.length > 0);
      const me = a.agent.agents().find((entry) => entry.name === 'node_a');
      assert.ok(me.alive && me.processId > 0 && /node\.exe$/i.test(me.executable), JSON.stringify(me));
      const c = kx.open('node_c', undefined, options);
      await until('node_c in the list', () => seen.some((names) => names.includes('node_c')));
      await c.close();
      await until('node_c gone', () => !seen[seen.length - 1].includes('node_c'));
      assert.throws(() => c.post('node_a', new kx.Packet(1)), { result: 'CLOSED_HANDLE' });
    }],
    ['the store: every kind, keys by prefix, absent keys', () => {
      const { store } = a.agent;
      store.setInt32('node.i32', -5);
      store.setInt64('node.i64', 2n ** 40n);
      store.setText('node.text', 'caf\u00e9');
      store.setWide('node.wide', '\u263a\ud83d\ude00');
      assert.strictEqual(b.agent.store.get('node.i32'), -5);
      assert.strictEqual(b.agent.store.get('node.i64'), 2n ** 40n);
      assert.strictEqual(b.agent.store.get('node.text'), 'caf\u00e9');
      assert.strictEqual(b.agent.store.get('node.wide'), '\u263a\ud83d\ude00');
      assert.deepStrictEqual(store.keys('node.'), ['node.i32', 'node.i64', 'node.text', 'node.wide']);
      assert.strictEqual(store.kind('node.wide'), 'wide');
      assert.strictEqual(store.remove('node.i32'), true);
      assert.strictEqual(store.remove('node.i32'), false);
      assert.strictEqual(store.get('node.i32'), undefined);
      assert.strictEqual(store.has('node.i64'), true);
    }],
    ['close waits for a request in flight', async () => {
      const d = echoAgent('node_d');
      const pending = d.agent.request('node_b', new kx.Packet(3));
      const closed = d.agent.close();
      assert.throws(() => d.agent.post('node_b', new kx.Packet(1)), { result: 'CLOSED_HANDLE' });
      assert.strictEqual((await pending).command, 4);
      await closed;
    }],
  );
  await runCases(cases);
  await Promise.all([a.agent.close(), b.agent.close()]);
}

main();
