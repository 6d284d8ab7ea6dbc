'use strict';
// binding_bench.js [round seconds] [rounds]: the Node binding's rows of
// ./kx bench, run from the folder of kxbench_bindings.dll. Requests through
// request() (a promise, the call made on a worker thread) and
// requestSync(), and posts, timed here in the rounds that the DLL runs with
// the floor and the same calls made from C. Each packet is made once, as a
// program that sends the same kind of message again and again keeps it.
const path = require('path');
const koffi = require('koffi');
const kxlink = require('kxlink');

// What the benchmark's peer answers on (bench/win/bench_names.h).
const REGION = 'kxbench_region';
const PEER = 'kxbench_peer';
const PAYLOAD_COMMAND = 1;
const BATCH_END_COMMAND = 2;
// The calls of kxbench_bindings.h.
const LINK_REQUEST = 2;
const LINK_POST = 3;
const NO_CALL = 4;
const TIMEOUT = 30000;
// At most this many times the floor, for requests and posts up to 64 KiB.
const LIMIT = 1.25;
const SIZES = [0, 4 << 10, 64 << 10];

function declare() {
  const library = koffi.load(path.join(process.cwd(), 'kxbench_bindings.dll'));
  const prototypes = {
    KxBenchOpen: 'int32_t __stdcall KxBenchOpen(const char *binding, double limit, double roundSeconds, int32_t rounds)',
    KxBenchAddCase: 'int32_t __stdcall KxBenchAddCase(const char *name, int32_t call, uint32_t bytes)',
    KxBenchOperations: 'int32_t __stdcall KxBenchOperations(int32_t index)',
    KxBenchNext: 'int32_t __stdcall KxBenchNext(_Out_ double *seconds)',
    KxBenchRecord: 'int32_t __stdcall KxBenchRecord(double nanosPerOperation)',
    KxBenchAwaitBatchEnd: 'int32_t __stdcall KxBenchAwaitBatchEnd()',
    KxBenchReport: 'int32_t __stdcall KxBenchReport()',
    KxBenchClose: 'void __stdcall KxBenchClose()',
  };
  return Object.fromEntries(Object.entries(prototypes).map(([name, prototype]) => [name, library.func(prototype)]));
}

function check(result, call) {
  if (result < 0) {
    throw new Error(`${call} failed`);
  }
  return result;
}

// As the C calls send: one narrow text of 'x'.
function payload(bytes, command) {
  const packet = new kxlink.Packet(command);
  if (bytes > 0) {
    packet.writeText(Buffer.alloc(bytes, 'x'));
  }
  return packet;
}

// Each case: `once` makes one step of `operations` operations; an async
// one returns a promise.
function addCases(bench, agent, bytes) {
  const cases = [];
  const add = (name, call, step) => {
    const index = check(bench.KxBenchAddCase(name, call, bytes), 'KxBenchAddCase');
    cases.push({ index, ...step(index) });
  };
  const request = payload(bytes, PAYLOAD_COMMAND);
  add('Node request()', LINK_REQUEST, () => ({
    operations: 1,
    async: true,
    once: () => agent.request(PEER, request, { timeout: TIMEOUT }),
  }));
  add('Node requestSync()', LINK_REQUEST, () => ({
    operations: 1,
    once: () => agent.requestSync(PEER, request, { timeout: TIMEOUT }),
  }));
  const post = payload(bytes, PAYLOAD_COMMAND);
  const last = payload(bytes, BATCH_END_COMMAND);
  add('Node post()', LINK_POST, (index) => {
    const batch = check(bench.KxBenchOperations(index), 'KxBenchOperations');
    return {
      operations: batch,
      once: () => {
        for (let i = 0; i < batch; ++i) {
          agent.post(PEER, i === batch - 1 ? last : post);
        }
        check(bench.KxBenchAwaitBatchEnd(), 'KxBenchAwaitBatchEnd');
      },
    };
  });
  if (bytes === 0) {
    // What request() adds to requestSync(): koffi's call on a worker thread
    // and the promise's settling, here of a function that does nothing.
    add('Node async hand-over', NO_CALL, (index) => ({
      operations: 1,
      async: true,
      once: () =>
        new Promise((resolve, reject) => {
          bench.KxBenchOperations.async(index, (error) => (error ? reject(error) : resolve()));
        }),
    }));
  }
  return cases;
}

// Repeats the step until `seconds` have passed; nanoseconds per operation.
async function time(step, seconds) {
  const limit = BigInt(Math.round(seconds * 1e9));
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  let steps = 0;
  do {
    if (step.async) {
      await step.once();
    } else {
      step.once();
    }
    steps += 1;
    elapsed = process.hrtime.bigint() - start;
  } while (elapsed < limit);
  return Number(elapsed) / (steps * step.operations);
}

async function run(bench, cases) {
  const byIndex = new Map(cases.map((each) => [each.index, each]));
  const seconds = [0];
  let index;
  while ((index = bench.KxBenchNext(seconds)) >= 0) {
    check(bench.KxBenchRecord(await time(byIndex.get(index), seconds[0])), 'KxBenchRecord');
  }
  if (index !== -1) {
    throw new Error('KxBenchNext failed');
  }
}

async function main() {
  const [seconds = '0.3', rounds = '9'] = process.argv.slice(2);
  // kxlink.dll is loaded first, so that the DLL's import of it finds the
  // binding's copy and the C calls run in the same module as the binding's.
  kxlink.version();
  const bench = declare();
  try {
    check(bench.KxBenchOpen('Node', LIMIT, Number(seconds), Number(rounds)), 'KxBenchOpen');
    const agent = kxlink.open('kxbench_node', () => undefined, { region: REGION });
    try {
      await run(bench, SIZES.flatMap((bytes) => addCases(bench, agent, bytes)));
      check(bench.KxBenchReport(), 'KxBenchReport');
    } finally {
      await agent.close();
    }
  } finally {
    bench.KxBenchClose();
  }
}

main().catch((error) => {
  console.error(`binding_bench: ${error.message}`);
  process.exitCode = 1;
});
