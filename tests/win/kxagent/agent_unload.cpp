// A host that unloads kxagent.dll while another of its threads holds text
// results, then lets that thread end, and measures what the unloading left;
// that ends a thousand threads that each took results and measures what
// stays behind; and that ends the process while a thread holds results.
// Prints one line per step; exit code 0 when every step held, else the
// number of the step that failed.
//
//   unloaded while held                      (twice)
//   unload growth=<bytes>
//   growth=<bytes> threads=<n>
//   exiting with a holder
#include <windows.h>

#include <string>

#include "host_steps.h"
#include "kxagent.h"
#include "test_folder.h"
#include "win32/scoped_handle.h"

namespace {

using kx::test::BindExport;
using kx::test::FailStep;
using kx::test::HeapBytesInUse;
using kx::test::PrintLine;

constexpr int kLeakThreads = 1000;
// A thread that kept its results would leave at least this much per thread.
constexpr size_t kLongText = 16 * 1024;
constexpr size_t kAllowedGrowth = 1024 * 1024;
// Unloading under a holder: the two threads' results hold at least twice
// this, well above what one load and unload of the library leaves anyway.
constexpr size_t kHugeText = 1024 * 1024;
constexpr DWORD kWait = 30000;

enum Failure : int {
  kLoad = kx::test::kLoadStep,
  kConnect,
  kHeldText,
  kStillLoaded,
  kWorkerHung,
  kLeak,
  kUnloadLeak,
};

// The few exports this host uses, bound by ordinal.
struct Library {
  HMODULE module = nullptr;
  decltype(&::AgentConnectByString) connect = nullptr;
  decltype(&::PacketCreate) packetCreate = nullptr;
  decltype(&::PacketDestroy) packetDestroy = nullptr;
  decltype(&::PacketWriteWideString) writeWide = nullptr;
  decltype(&::PacketReadWideString) readWide = nullptr;
  decltype(&::SharedValueSetString) setString = nullptr;
  decltype(&::SharedValueGetString) getString = nullptr;
  decltype(&::LauncherGetExePath) exePath = nullptr;
  decltype(&::AgentGetName) name = nullptr;
};

// Loads the library, connects and stores the long text under "unload".
Library LoadAndConnect(const std::string& storedText) {
  Library kx;
  kx.module = LoadLibraryW(kx::test::BesideTestExecutable(L"kxagent.dll").c_str());
  if (kx.module == nullptr) {
    FailStep(kLoad);
  }
  BindExport(kx.module, kx.connect, MAKEINTRESOURCEA(2));
  BindExport(kx.module, kx.packetCreate, MAKEINTRESOURCEA(11));
  BindExport(kx.module, kx.packetDestroy, MAKEINTRESOURCEA(12));
  BindExport(kx.module, kx.writeWide, MAKEINTRESOURCEA(20));
  BindExport(kx.module, kx.readWide, MAKEINTRESOURCEA(26));
  BindExport(kx.module, kx.setString, MAKEINTRESOURCEA(33));
  BindExport(kx.module, kx.getString, MAKEINTRESOURCEA(39));
  BindExport(kx.module, kx.exePath, MAKEINTRESOURCEA(41));
  BindExport(kx.module, kx.name, MAKEINTRESOURCEA(49));
  if (kx.connect("unload") != 0) {
    FailStep(kConnect);
  }
  kx.setString("unload", storedText.c_str());
  return kx;
}

// A thread that takes results of four exports and checks them; then, when
// `hold` is set, waits until `release` is signalled before it ends.
struct Holder {
  const Library* kx = nullptr;
  const std::string* storedText = nullptr;
  HANDLE holding = nullptr;
  HANDLE release = nullptr;
  bool ok = false;
};

DWORD WINAPI HoldResults(void* argument) {
  auto* holder = static_cast<Holder*>(argument);
  const Library& kx = *holder->kx;
  ::Packet* packet = kx.packetCreate();
  kx.writeWide(packet, holder->storedText->c_str());
  const std::string wide = kx.readWide(packet);
  kx.packetDestroy(packet);
  const char* stored = kx.getString("unload");
  kx.exePath();
  const char* name = kx.name();
  holder->ok = wide == *holder->storedText && stored == *holder->storedText &&
               std::string(name) == "kx_vngame_unload_name_";
  if (holder->holding != nullptr) {
    SetEvent(holder->holding);
    WaitForSingleObject(holder->release, kWait);
  }
  return 0;
}

HANDLE StartHolder(Holder& holder) {
  return CreateThread(nullptr, 0, HoldResults, &holder, 0, nullptr);
}

// Unloads while a thread holds its results, then lets that thread end.
void UnloadWhileHeld(const std::string& text) {
  Library kx = LoadAndConnect(text);
  const kx::ScopedHandle holding(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const kx::ScopedHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  Holder holder{&kx, &text, holding.Get(), release.Get()};
  const kx::ScopedHandle thread(StartHolder(holder));
  if (WaitForSingleObject(holder.holding, kWait) != WAIT_OBJECT_0) {
    FailStep(kWorkerHung);
  }
  if (!holder.ok) {
    FailStep(kHeldText);
  }
  kx.name();  // this thread holds a result too
  FreeLibrary(kx.module);
  if (GetModuleHandleW(L"kxagent.dll") != nullptr) {
    FailStep(kStillLoaded);
  }
  PrintLine("unloaded while held");
  SetEvent(holder.release);
  if (WaitForSingleObject(thread.Get(), kWait) != WAIT_OBJECT_0) {
    FailStep(kWorkerHung);
  }
}

void RunHolders(const Library& kx, const std::string& text, int count) {
  for (int i = 0; i < count; ++i) {
    Holder holder{&kx, &text, nullptr, nullptr};
    const kx::ScopedHandle thread(StartHolder(holder));
    if (!thread || WaitForSingleObject(thread.Get(), kWait) != WAIT_OBJECT_0) {
      FailStep(kWorkerHung);
    }
    if (!holder.ok) {
      FailStep(kHeldText);
    }
  }
}

// Threads that took results and ended leave nothing behind.
void ThreadEndsReleaseResults(const std::string& text) {
  Library kx = LoadAndConnect(text);
  RunHolders(kx, text, 50);
  const size_t before = HeapBytesInUse();
  RunHolders(kx, text, kLeakThreads);
  const size_t after = HeapBytesInUse();
  const size_t growth = after > before ? after - before : 0;
  PrintLine("growth=" + std::to_string(growth) + " threads=" + std::to_string(kLeakThreads));
  if (growth > kAllowedGrowth) {
    FailStep(kLeak);
  }
  FreeLibrary(kx.module);
}

}  // namespace

// Unloading releases the results of every thread, also of one that still
// runs: a second load and unload leaves less than one thread's results.
void UnloadReleasesEveryThreadsResults() {
  const std::string huge(kHugeText, 'h');
  UnloadWhileHeld(huge);
  const size_t before = HeapBytesInUse();
  UnloadWhileHeld(huge);
  const size_t after = HeapBytesInUse();
  const size_t growth = after > before ? after - before : 0;
  PrintLine("unload growth=" + std::to_string(growth));
  if (growth >= kHugeText) {
    FailStep(kUnloadLeak);
  }
}

int main() {
  const std::string text(kLongText, 't');
  UnloadReleasesEveryThreadsResults();
  ThreadEndsReleaseResults(text);
  // The process ends with the library loaded and a thread holding results.
  Library kx = LoadAndConnect(text);
  Holder holder{&kx, &text, CreateEventW(nullptr, TRUE, FALSE, nullptr),
                CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  StartHolder(holder);
  if (WaitForSingleObject(holder.holding, kWait) != WAIT_OBJECT_0 || !holder.ok) {
    FailStep(kHeldText);
  }
  PrintLine("exiting with a holder");
  return 0;
}
