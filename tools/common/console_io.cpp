/*
 * Splits the process's wide command line into UTF-8 strings, writes lines to stdout and stderr
 * through one flushing helper, and sets up or blanks the console.
 */
#include "console_io.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>

#include "text/utf_codec.h"

namespace kx {

namespace {

void WriteLine(FILE* stream, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

std::vector<std::string> CommandLineArguments() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  // Starts at 1 to skip the program name. A failed split gives null and so an empty list;
  // LocalFree accepts null too.
  for (int i = 1; argv != nullptr && i < count; ++i) {
    args.push_back(Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
  }
  LocalFree(argv);
  return args;
}

void UseUtf8Console() {
  SetConsoleOutputCP(CP_UTF8);
}

void PrintLine(std::string_view line) {
  WriteLine(stdout, line);
}
void PrintErrorLine(std::string_view line) {
  WriteLine(stderr, line);
}

bool ClearConsole() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out, &info)) {
    return false;
  }
  // Covers the whole buffer, scrollback included: 120 by 300 makes 36000 cells.
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD written = 0;
  FillConsoleOutputCharacterW(out, L' ', cells, COORD{0, 0}, &written);
  FillConsoleOutputAttribute(out, info.wAttributes, cells, COORD{0, 0}, &written);
  SetConsoleCursorPosition(out, COORD{0, 0});
  return true;
}

}  // namespace kx
