// Starting the launcher through the shell with a text it receives intact.
#pragma once

#include <string>

#include "launcher/launcher_system_port.h"

namespace kx {

// The shell's parameters: `parameters` unchanged, then, unless `text` is
// null or empty, "-c <encoded text>" (after one space when `parameters` is
// not empty).
std::wstring LauncherParameters(const std::wstring& parameters, const char* text);

// Starts the launcher found by GetLauncherExePath with LauncherParameters;
// `parameters` is the caller's free text already in UTF-16 ("" for none).
// Does not wait; true when the shell reports that it started the launcher.
bool LauncherStart(LauncherSystemPort& system, const std::wstring& parameters, const char* text);

}  // namespace kx
