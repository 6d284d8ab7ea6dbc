// What the runner finds about the machine and its own process: what the
// report states, and what the manifest's needs are checked against.
#pragma once

#include <string>

namespace kx::bundle {

struct Machine {
  std::string windowsVersion;  // "10.0.22631", from RtlGetVersion
  std::string integrityLevel;  // "low", "medium", "high", "system" or "rid <number>"
  bool elevated = false;       // the token is elevated (an administrator's, run as one)
  bool wine = false;           // ntdll exports wine_get_version
  // The launcher registration this machine already has, or "" for none:
  // cases that write their own would replace it.
  std::string launcherRegistration;
};

Machine InspectMachine();

// Why a case that needs `need` cannot run here, or "" when it can.
std::string UnmetNeed(const Machine& machine, const std::string& need);

}  // namespace kx::bundle
