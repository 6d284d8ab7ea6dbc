// The text results of the exports, one set per thread: a text pointer that
// one thread got stays intact whatever the other threads call, until its
// own thread calls the same export again.
#pragma once

#include <string>

namespace kx {

// The exports that build their text result in a string of their own.
enum class TextResult {
  kPacketReadWideString,
  kSharedValueGetString,
  kSharedValueGetWideString,
  kLauncherGetExePath,
  kLauncherGetInstallDir,
  kLauncherGetImExePath,
  kLauncherGetBinDir,
  kAgentGetName,
  kCount,
};

// The calling thread's result string of one export, made on the thread's
// first use. Throws std::bad_alloc when memory or the slot is missing.
std::string& ThreadTextResult(TextResult which);

// The entry point's share: a slot for the sets at loading (false when the
// system has none left), the leaving thread's set at its end, and every
// thread's set at unloading. At process end the sets go with the process.
bool AttachThreadResults();
void ReleaseThreadResults();
void DetachThreadResults(bool processEnding);

}  // namespace kx
