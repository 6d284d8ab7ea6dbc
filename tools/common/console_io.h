// What both tools need of the Win32 console: their arguments as UTF-8 and
// UTF-8 lines on stdout and stderr that reach a pipe at once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx {

// The command line after the program name, each argument as UTF-8.
std::vector<std::string> CommandLineArguments();

// Sets the console's output code page to UTF-8 (nothing changes for pipes).
void UseUtf8Console();

// Writes the text and a line end, and flushes.
void PrintLine(std::string_view line);
void PrintErrorLine(std::string_view line);

// Clears the console that stdout writes to and puts the cursor at its top;
// false, changing nothing, when stdout is not a console (a pipe, a file).
bool ClearConsole();

}  // namespace kx
