// Starting the launcher through the shell with a text it receives intact.
#pragma once

namespace kx {

// Starts the launcher found by GetLauncherExePath with the parameters
// "<parameters> -c <encoded text>": `parameters` (UTF-8, may be null) goes on
// unchanged, and a null or empty `text` leaves the switch out. Does not wait;
// true when the shell reports that it started the launcher.
bool LauncherStart(const char* parameters, const char* text);

}  // namespace kx
