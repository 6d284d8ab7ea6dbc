'use strict';
// An agent of the desktop on kxlink.dll, fitted to Node's event loop: the
// agent's window belongs to the thread that opened it (Node's main thread),
// and its callbacks run only while that thread pumps, so a timer pumps it
// without waiting; requests wait on a worker thread, so the loop goes on
// meanwhile (and the timer answers requests to this process's agents).
const { EventEmitter } = require('events');
const { native, koffi, Message, Receiver } = require('./native');
const { Result, LinkError, check } = require('./results');
const { readUtf8 } = require('./texts');
const { Packet, createNative, destroyNative, fill, readNative } = require('./packet');
const { listAgents } = require('./list');
const { Store } = require('./store');

const MESSAGE_KINDS = ['post', 'request', 'wake'];
const DEFAULTS = { region: null, pumpInterval: 10, agentsInterval: 100 };

class Agent extends EventEmitter {
  constructor(receiver, options) {
    super();
    this.options = { ...DEFAULTS, ...options };
    this.receiver = receiver;
    this.native = null;
    this.callback = null;
    this.pumpTimer = null;
    this.agentsTimer = null;
    this.lastChange = undefined;
    this.pending = 0;
    this.delivering = 0;
    this.closing = null;
    this.store = new Store(this);
    this.on('newListener', (event) => event === 'agents' && this.watchAgents());
  }

  open(name) {
    const api = native();
    this.callback = koffi.register(this, this.deliver, koffi.pointer(Receiver));
    const out = [null];
    const code = api.KxLinkOpen(name, this.options.region, this.callback, null, out);
    if (code !== Result.OK) {
      koffi.unregister(this.callback);
      throw new LinkError('KxLinkOpen', code);
    }
    this.native = out[0];
    this.name = readUtf8('KxLinkName', (buffer, size, needed) => api.KxLinkName(this.native, buffer, size, needed));
    if (this.options.pumpInterval > 0) {
      this.pumpTimer = setInterval(() => this.pump(0), this.options.pumpInterval);
    }
  }

  handle() {
    if (this.native === null || this.closing) {
      throw new LinkError('kxlink', Result.CLOSED_HANDLE);
    }
    return this.native;
  }

  // Dispatches the messages waiting for this agent, after waiting up to
  // `wait` ms for the first one (this blocks the thread); the number
  // dispatched. The timer calls it with 0.
  pump(wait = 0) {
    const dispatched = [0];
    check('KxLinkPump', native().KxLinkPump(this.handle(), wait, dispatched));
    return dispatched[0];
  }

  // Runs on the main thread inside KxLinkPump (or a requestSync's wait).
  deliver(context, pointer) {
    const message = koffi.decode(pointer, Message);
    let reply;
    this.delivering += 1;
    try {
      reply = this.receiver(toMessage(message), this);
      if (message.reply && reply instanceof Packet) {
        fill(native(), message.reply, reply);
      }
    } catch (error) {
      if (message.reply) {
        native().KxLinkPacketClear(message.reply);
      }
      this.fail(error);
    } finally {
      this.delivering -= 1;
    }
  }

  fail(error) {
    if (this.listenerCount('error') > 0) {
      this.emit('error', error);
    } else {
      process.nextTick(() => {
        throw error;
      });
    }
  }

  post(peer, packet) {
    const request = createNative(packet);
    try {
      check('KxLinkPost', native().KxLinkPost(this.handle(), peer, request));
    } finally {
      destroyNative(request);
    }
  }

  // Waits on a worker thread for the reply, at most `timeout` ms; rejects
  // with a LinkError (TIMED_OUT, NO_SUCH_AGENT, ...).
  request(peer, packet, { timeout = 5000 } = {}) {
    return new Promise((resolve, reject) => {
      const handle = this.handle();
      const request = createNative(packet);
      const reply = createNative(null);
      this.pending += 1;
      native().KxLinkRequest.async(handle, peer, request, reply, timeout, (error, code) => {
        try {
          if (error) {
            reject(error);
          } else if (code !== Result.OK) {
            reject(new LinkError('KxLinkRequest', code));
          } else {
            resolve(readNative(reply));
          }
        } finally {
          destroyNative(request);
          destroyNative(reply);
          this.pending -= 1;
          this.settle();
        }
      });
    });
  }

  // The request on this thread: the event loop stands still for up to
  // `timeout` ms, while this thread answers requests to its own agents.
  requestSync(peer, packet, { timeout = 5000 } = {}) {
    const request = createNative(packet);
    const reply = createNative(null);
    try {
      check('KxLinkRequest', native().KxLinkRequest(this.handle(), peer, request, reply, timeout));
      return readNative(reply);
    } finally {
      destroyNative(request);
      destroyNative(reply);
    }
  }

  agents() {
    return listAgents(this.handle());
  }

  changeCount() {
    const out = [0];
    check('KxLinkChangeCount', native().KxLinkChangeCount(this.handle(), out));
    return BigInt(out[0]);
  }

  watchAgents() {
    if (this.agentsTimer || this.native === null) {
      return;
    }
    this.agentsTimer = setInterval(() => this.pollAgents(), this.options.agentsInterval);
    setImmediate(() => this.pollAgents());
  }

  pollAgents() {
    if (this.native === null || this.closing) {
      return;
    }
    try {
      const count = this.changeCount();
      if (count !== this.lastChange) {
        this.lastChange = count;
        this.emit('agents', this.agents());
      }
    } catch (error) {
      this.fail(error);
    }
  }

  // Unregisters the name once no request of this agent is waiting any more
  // (kxlink.dll must not close a handle that another thread uses).
  close() {
    if (!this.closing) {
      this.closing = new Promise((resolve) => {
        this.closed = resolve;
      });
      clearInterval(this.pumpTimer);
      clearInterval(this.agentsTimer);
      this.settle();
    }
    return this.closing;
  }

  // A close asked for inside this agent's callback waits for it to return.
  settle() {
    if (this.delivering > 0) {
      setImmediate(() => this.settle());
      return;
    }
    if (this.closing && this.pending === 0 && this.native !== null) {
      const code = native().KxLinkClose(this.native);
      this.native = null;
      koffi.unregister(this.callback);
      this.closed();
      if (code !== Result.OK) {
        this.fail(new LinkError('KxLinkClose', code));
      }
    }
  }
}

function toMessage(message) {
  return {
    kind: MESSAGE_KINDS[message.kind],
    senderName: message.senderName,
    senderNode: message.senderNode,
    packet: readNative(message.packet),
  };
}

module.exports = { Agent };
