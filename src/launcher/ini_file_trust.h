// Whether the launcher's INI file may be believed. Every standard user may
// create files in the all-users application-data folder, so a file there
// names the program that every player's game starts only when its installer
// could have written it: its owner is the Administrators group, SYSTEM,
// TrustedInstaller or the current user, and no other principal may change
// it. Any other file is passed over as if it were absent.
#pragma once

#include <cstdint>
#include <string_view>

#include "launcher/launcher_system_port.h"

namespace kx {

enum class IniFileVerdict : uint8_t {
  kAbsent,
  kTrusted,
  // Owned by someone other than an installer.
  kForeignOwner,
  // Another principal may write it, delete it or change its access.
  kForeignWriter,
  // Its owner or access list could not be read.
  kUnreadable,
};

struct IniFileJudgement {
  IniFileVerdict verdict = IniFileVerdict::kAbsent;
  // The principal that decided a refusal: the owner, or the first foreign
  // writer; empty otherwise. Points into the judged FileSecurity.
  std::string_view principal;
};

IniFileJudgement JudgeIniFile(const FileSecurity& security);

// With the trace on, writes what became of the file and why.
void TraceIniJudgement(const FileSecurity& security, const IniFileJudgement& judgement);

}  // namespace kx
