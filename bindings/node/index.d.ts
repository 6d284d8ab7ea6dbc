// Types of kxlink for Node. Every function may throw a LinkError; texts are
// JS strings (narrow texts also as Buffers), 64-bit integers bigints.

/** The roles whose agent names every program of the desktop knows. */
export declare const Role: { readonly IM: 0; readonly LAUNCHER: 1; readonly GAME: 2 };
/** The region every agent of a desktop meets in. */
export declare const CENTER_NAME: 'kx_center_name_';
/** The command of a new packet: 0xDEADBEEF. */
export declare const INVALID_COMMAND: -559038737;
/** kxlink.dll's result codes by name (OK is 0). */
export declare const Result: Readonly<Record<ResultName, number>>;
export declare const Kind: { readonly EMPTY: 0; readonly TEXT: 1; readonly INT32: 2; readonly INT64: 3; readonly WIDE: 4 };

export type ResultName =
  | 'OK' | 'NULL_ARGUMENT' | 'CLOSED_HANDLE' | 'BUFFER_TOO_SMALL' | 'NAME_TOO_LONG' | 'INVALID_UTF8'
  | 'INVALID_ARGUMENT' | 'WRONG_THREAD' | 'BUSY' | 'NAME_HELD' | 'OPEN_FAILED' | 'NO_SUCH_AGENT'
  | 'PEER_GONE' | 'NOT_QUEUED' | 'TIMED_OUT' | 'NO_REPLY' | 'NOT_FOUND' | 'WRONG_KIND'
  | 'END_OF_PACKET' | 'READ_ONLY' | 'TOO_LARGE' | 'OUT_OF_MEMORY' | 'INTERNAL_ERROR' | 'REGION_BUSY';

/** A failed call of kxlink.dll: the call, the code, its name and its words. */
export declare class LinkError extends Error {
  readonly call: string;
  readonly code: number;
  readonly result: ResultName | 'UNKNOWN';
}

export type ValueKind = 'empty' | 'text' | 'int32' | 'int64' | 'wide';
export type Value =
  | { kind: 'empty'; value: null }
  | { kind: 'text'; value: Buffer }
  | { kind: 'int32'; value: number }
  | { kind: 'int64'; value: bigint }
  | { kind: 'wide'; value: string };

/** A command id and typed values, read back in the order written. A plain
 * JS value: a received packet outlives its callback and needs no freeing. */
export declare class Packet {
  constructor(command?: number, values?: Value[]);
  command: number;
  values: Value[];
  writeInt32(value: number): this;
  writeInt64(value: bigint | number): this;
  /** A narrow text: a string as its UTF-8 bytes, a Buffer as given. */
  writeText(text: string | Uint8Array): this;
  /** A wide text, UTF-16 on the wire: the string's own units. */
  writeWide(text: string): this;
  /** A value without payload (games write none). */
  writeEmpty(): this;
  /** The next value's kind, undefined after the last. */
  nextKind(): ValueKind | undefined;
  /** The readers take the next value; a TypeError when it is of another
   * kind, a RangeError after the last. */
  readInt32(): number;
  readInt64(): bigint;
  /** A narrow text decoded as UTF-8. */
  readText(): string;
  /** A narrow text's bytes (a game's texts are in its ANSI code page). */
  readTextBytes(): Buffer;
  readWide(): string;
  skip(): void;
  rewind(): void;
}

export interface Message {
  kind: 'post' | 'request' | 'wake';
  /** The sender's agent name; '' for a wake or a sender that has left. */
  senderName: string;
  /** The sender's registry node; 0 for a wake. */
  senderNode: number;
  /** A wake's packet has command 0 and one wide text (''). */
  packet: Packet;
}

/** Runs on the main thread while the agent pumps. For a request, the Packet
 * it returns is the reply (nothing: an empty reply); it must answer at once,
 * since the requester waits for it to return. */
export type Receiver = (message: Message, agent: Agent) => Packet | void;

export interface OpenOptions {
  /** The region's name; null or absent: CENTER_NAME. */
  region?: string | null;
  /** How often the timer pumps the agent, in ms (10); 0: no timer, the
   * program calls pump() itself. */
  pumpInterval?: number;
  /** How often the change count is polled while 'agents' has listeners (100 ms). */
  agentsInterval?: number;
}

export interface AgentEntry {
  name: string;
  /** false for an agent that ended without closing. */
  alive: boolean;
  /** The window's process; 0 when it is gone. */
  processId: number;
  node: number;
  /** The full path of the process's executable; '' when unknown. */
  executable: string;
  /** Posts waiting in its queue when the list was taken. */
  queued: number;
}

export interface RequestOptions {
  /** The longest wait for the reply, in ms (5000). */
  timeout?: number;
}

/** The region's typed key-value store, shared with every agent. */
export declare class Store {
  setInt32(key: string, value: number): void;
  setInt64(key: string, value: bigint | number): void;
  /** A string as UTF-8, a Buffer as given; read back up to its first NUL. */
  setText(key: string, text: string | Uint8Array): void;
  setWide(key: string, text: string): void;
  /** The value as its kind gives it; undefined for an absent key. */
  get(key: string): number | bigint | string | undefined;
  getTextBytes(key: string): Buffer | undefined;
  kind(key: string): Exclude<ValueKind, 'empty'> | undefined;
  has(key: string): boolean;
  /** true when the key was there. */
  remove(key: string): boolean;
  /** The keys beginning with the prefix ('': all), in the store's order. */
  keys(prefix?: string): string[];
}

/** An open agent; its window belongs to the main thread. */
export declare class Agent {
  /** The agent's own name. */
  readonly name: string;
  readonly store: Store;
  /** Dispatches the messages waiting for this agent, after blocking up to
   * `wait` ms for the first; the number dispatched. */
  pump(wait?: number): number;
  /** Posts and returns without waiting. */
  post(peer: string, packet: Packet): void;
  /** Waits on a worker thread for the reply; the event loop runs meanwhile. */
  request(peer: string, packet: Packet, options?: RequestOptions): Promise<Packet>;
  /** Waits on this thread (the event loop stands still), answering requests
   * to this thread's agents meanwhile. */
  requestSync(peer: string, packet: Packet, options?: RequestOptions): Packet;
  /** The region's agents, in name order. */
  agents(): AgentEntry[];
  /** Grows by one whenever the region's agents are found changed. */
  changeCount(): bigint;
  /** Unregisters the name, once no request of this agent waits any more. */
  close(): Promise<void>;
  /** The list of agents, at once and whenever it changes. */
  on(event: 'agents', listener: (agents: AgentEntry[]) => void): this;
  /** An exception of the receiver or of the polling; without a listener it
   * is thrown from the event loop. */
  on(event: 'error', listener: (error: Error) => void): this;
  off(event: 'agents' | 'error', listener: (...args: any[]) => void): this;
}

export declare function roleName(role: number, suffix?: string | null): string;
export declare function open(name: string, receiver?: Receiver, options?: OpenOptions): Agent;
export declare function openRole(role: number, suffix: string | null, receiver?: Receiver, options?: OpenOptions): Agent;
/** The loaded kxlink.dll's version. */
export declare function version(): string;
/** A result code's words. */
export declare function resultText(code: number): string;
