// kxbench_bindings.dll: the benchmark's C side inside a binding's runtime
// (.NET, Node), so that a binding's calls are timed in the same rounds as the
// floor and as the same calls made from C, in the same process.
//
// The binding's program opens the run, adds its cases, then asks for the
// case to time next until there is none: the DLL times the floor's parts
// and the C calls itself between two answers, the binding times its own case
// in its own language for the seconds given and records the result. Every
// function returns a negative number on failure, having written the reason
// to standard error. One thread calls them all.
#pragma once

#include <windows.h>

#include <cstdint>

extern "C" {

// The calls a case makes, each against the IM stand-in (through
// kxagent.dll) or the peer agent on the benchmark's region (kxlink.dll).
enum KxBenchCall : int32_t {
  KX_BENCH_GAME_REQUEST = 0,  // AgentSendToIm and its reply
  KX_BENCH_GAME_POST = 1,     // AgentPostToIm
  KX_BENCH_LINK_REQUEST = 2,  // KxLinkRequest and its reply
  KX_BENCH_LINK_POST = 3,     // KxLinkPost
  // None of ours: the binding's runtime alone (a hand-over to a worker
  // thread, say), to explain a miss; its ratio to the request floor has no
  // target.
  KX_BENCH_NO_CALL = 4,
};

// Starts the peer process (beside this DLL) and opens this process's
// kxlink.dll agent for the C calls. `binding` names the rows ("C#");
// `limit` is the most a binding's call may cost over the floor. The game
// cases need the binding's own connection to kxagent.dll, made after this
// call (kxagent.dll holds one per process, which the C calls share).
int32_t WINAPI KxBenchOpen(const char* binding, double limit, double roundSeconds, int32_t rounds);
// Adds a case of the binding named `name` that makes `call` with a payload
// of one narrow text of `bytes` bytes; the floor's parts and the same call
// from C join the round of its size. Returns the case's number.
int32_t WINAPI KxBenchAddCase(const char* name, int32_t call, uint32_t bytes);
// The operations one step of the case makes: 1 for a request; for posts, a
// batch whose last post carries the batch's end command, after which the
// step waits for KxBenchAwaitBatchEnd.
int32_t WINAPI KxBenchOperations(int32_t index);
// Times what the DLL times up to the binding's next case and returns that
// case's number with the seconds to time it for; -1 once the rounds are over.
int32_t WINAPI KxBenchNext(double* seconds);
// The nanoseconds per operation of the case KxBenchNext gave.
int32_t WINAPI KxBenchRecord(double nanosPerOperation);
// Waits until the peer has taken the last post of a batch.
int32_t WINAPI KxBenchAwaitBatchEnd(void);
// Prints every case's median and every ratio against its target; returns
// the number of missed targets.
int32_t WINAPI KxBenchReport(void);
// Ends the peer process.
void WINAPI KxBenchClose(void);
}
