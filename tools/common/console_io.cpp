#include "console_io.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>

#include "utf16_text.h"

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

}  // namespace kx
