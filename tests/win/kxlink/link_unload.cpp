// A host that loads kxlink.dll, opens an agent, lets a thread take results
// (a packet holding a long wide text, which it wrote from UTF-8 and read
// back, a list of the agents and one of store keys) and keep them, closes
// the agent and unloads the library while they are held, then lets the
// thread end; twice, measuring what the second round left behind. Then it
// loads the library again and works with it, and ends the process with the
// library loaded, an agent open and a thread holding results. Prints one line
// per step; exit code 0 when every step held, else the number of the step
// that failed.
//
//   unloaded while held                      (twice)
//   unload growth=<bytes>
//   loaded again and answered
//   exiting with a holder
#include <windows.h>

#include <string>

#include "host_steps.h"
#include "kxlink.h"
#include "test_folder.h"
#include "win32/scoped_handle.h"

namespace {

using kx::test::BindExport;
using kx::test::FailStep;
using kx::test::HeapBytesInUse;
using kx::test::PrintLine;

constexpr char kRegion[] = "kx_link_unload_region";
constexpr char kAgent[] = "kx_link_unload";
// The wide text a holder writes: its packet holds twice as many bytes, and a
// copy that the library kept for the thread would hold as many again.
constexpr size_t kHugeText = 1024 * 1024;
constexpr DWORD kWait = 30000;
constexpr int32_t kAnswer = 42;

enum Failure : int {
  kLoad = kx::test::kLoadStep,
  kOpen,
  kHeldResults,
  kClose,
  kStillLoaded,
  kWorkerHung,
  kUnloadLeak,
  kLoadedAgain,
};

// The exports this host uses, bound by name.
struct Library {
  HMODULE module = nullptr;
  decltype(&::KxLinkOpen) open = nullptr;
  decltype(&::KxLinkClose) close = nullptr;
  decltype(&::KxLinkRequest) request = nullptr;
  decltype(&::KxLinkPacketCreate) packetCreate = nullptr;
  decltype(&::KxLinkPacketWriteInt32) writeInt32 = nullptr;
  decltype(&::KxLinkPacketReadInt32) readInt32 = nullptr;
  decltype(&::KxLinkPacketWriteWideUtf8) writeWide = nullptr;
  decltype(&::KxLinkPacketReadWideUtf8) readWide = nullptr;
  decltype(&::KxLinkListAgents) listAgents = nullptr;
  decltype(&::KxLinkStoreListKeys) listKeys = nullptr;
  decltype(&::KxLinkListCount) listCount = nullptr;
  KxLinkAgent* agent = nullptr;
};

// Answers a request with kAnswer.
void KXLINK_CALL Answer(void* context, const KxLinkMessage* message) {
  const auto& kx = *static_cast<const Library*>(context);
  if (message->kind == KX_LINK_REQUEST) {
    kx.writeInt32(message->reply, kAnswer);
  }
}

// Loads the library and opens the agent on this thread, `kx` the context of
// its receiver.
void LoadAndOpen(Library& kx) {
  kx.module = LoadLibraryW(kx::test::BesideTestExecutable(L"kxlink.dll").c_str());
  if (kx.module == nullptr) {
    FailStep(kLoad);
  }
  BindExport(kx.module, kx.open, "KxLinkOpen");
  BindExport(kx.module, kx.close, "KxLinkClose");
  BindExport(kx.module, kx.request, "KxLinkRequest");
  BindExport(kx.module, kx.packetCreate, "KxLinkPacketCreate");
  BindExport(kx.module, kx.writeInt32, "KxLinkPacketWriteInt32");
  BindExport(kx.module, kx.readInt32, "KxLinkPacketReadInt32");
  BindExport(kx.module, kx.writeWide, "KxLinkPacketWriteWideUtf8");
  BindExport(kx.module, kx.readWide, "KxLinkPacketReadWideUtf8");
  BindExport(kx.module, kx.listAgents, "KxLinkListAgents");
  BindExport(kx.module, kx.listKeys, "KxLinkStoreListKeys");
  BindExport(kx.module, kx.listCount, "KxLinkListCount");
  if (kx.open(kAgent, kRegion, Answer, &kx, &kx.agent) != KX_LINK_OK) {
    FailStep(kOpen);
  }
}

// A thread that takes results and checks them, then keeps them until
// `release` is signalled.
struct Holder {
  const Library* kx = nullptr;
  HANDLE holding = nullptr;
  HANDLE release = nullptr;
  bool ok = false;
};

bool TakeResults(const Library& kx) {
  const std::string text(kHugeText, 'w');
  KxLinkPacket* packet = nullptr;
  KxLinkList* agents = nullptr;
  KxLinkList* keys = nullptr;
  std::string read(kHugeText + 1, '\0');
  size_t needed = 0;
  size_t count = 0;
  return kx.packetCreate(&packet) == KX_LINK_OK &&
         kx.writeWide(packet, text.data(), text.size()) == KX_LINK_OK &&
         kx.readWide(packet, read.data(), read.size(), &needed) == KX_LINK_OK &&
         read.compare(0, text.size(), text) == 0 &&
         kx.listAgents(kx.agent, &agents) == KX_LINK_OK &&
         kx.listCount(agents, &count) == KX_LINK_OK && count >= 1 &&
         kx.listKeys(kx.agent, "kx_link_unload", &keys) == KX_LINK_OK;
}

DWORD WINAPI HoldResults(void* argument) {
  auto* holder = static_cast<Holder*>(argument);
  holder->ok = TakeResults(*holder->kx);
  SetEvent(holder->holding);
  WaitForSingleObject(holder->release, kWait);
  return 0;
}

// Starts a holder and waits until it holds its results.
HANDLE StartHolder(Holder& holder) {
  HANDLE thread = CreateThread(nullptr, 0, HoldResults, &holder, 0, nullptr);
  if (thread == nullptr || WaitForSingleObject(holder.holding, kWait) != WAIT_OBJECT_0) {
    FailStep(kWorkerHung);
  }
  if (!holder.ok) {
    FailStep(kHeldResults);
  }
  return thread;
}

// Closes the agent and unloads the library while a thread and this one hold
// results, then lets that thread end.
void UnloadWhileHeld() {
  Library kx;
  LoadAndOpen(kx);
  const kx::ScopedHandle holding(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const kx::ScopedHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  Holder holder{&kx, holding.Get(), release.Get()};
  const kx::ScopedHandle thread(StartHolder(holder));
  if (!TakeResults(kx)) {
    FailStep(kHeldResults);
  }
  if (kx.close(kx.agent) != KX_LINK_OK) {
    FailStep(kClose);
  }
  FreeLibrary(kx.module);
  if (GetModuleHandleW(L"kxlink.dll") != nullptr) {
    FailStep(kStillLoaded);
  }
  PrintLine("unloaded while held");
  SetEvent(holder.release);
  if (WaitForSingleObject(thread.Get(), kWait) != WAIT_OBJECT_0) {
    FailStep(kWorkerHung);
  }
}

// Unloading frees the results of every thread, also of one that still runs:
// a second round leaves less than one of the packets that were held.
void UnloadFreesEveryThreadsResults() {
  UnloadWhileHeld();
  const size_t before = HeapBytesInUse();
  UnloadWhileHeld();
  const size_t after = HeapBytesInUse();
  const size_t growth = after > before ? after - before : 0;
  PrintLine("unload growth=" + std::to_string(growth));
  if (growth >= kHugeText) {
    FailStep(kUnloadLeak);
  }
}

// The library loaded once more answers a request of its agent to itself.
void LoadAgainAndWork() {
  Library kx;
  LoadAndOpen(kx);
  KxLinkPacket* request = nullptr;
  KxLinkPacket* reply = nullptr;
  int32_t answer = 0;
  const bool answered = kx.packetCreate(&request) == KX_LINK_OK &&
                        kx.packetCreate(&reply) == KX_LINK_OK &&
                        kx.request(kx.agent, kAgent, request, reply, kWait) == KX_LINK_OK &&
                        kx.readInt32(reply, &answer) == KX_LINK_OK && answer == kAnswer;
  if (!answered || kx.close(kx.agent) != KX_LINK_OK) {
    FailStep(kLoadedAgain);
  }
  FreeLibrary(kx.module);
  PrintLine("loaded again and answered");
}

}  // namespace

int main() {
  UnloadFreesEveryThreadsResults();
  LoadAgainAndWork();
  // The process ends with the library loaded, the agent open and a thread
  // holding results.
  Library kx;
  LoadAndOpen(kx);
  Holder holder{&kx, CreateEventW(nullptr, TRUE, FALSE, nullptr),
                CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  StartHolder(holder);
  PrintLine("exiting with a holder");
  return 0;
}
