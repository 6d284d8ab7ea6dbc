// Keeps the Wine prefix's desktop in use for the whole test run.
//
//   desktop_holder <ready file>
//
// Wine starts the desktop process for the first program that needs a
// window and ends it about a second after the last such program left. A
// desktop process started for a test's child inherits that child's output
// pipe, so the test reading the child's output to its end waits for the
// desktop to go, which it does not while the test itself holds a window:
// every such read ran into its minute-long limit. Started first, with
// nothing for output, this program holds the desktop until the prefix's
// server ends it, so no test's child ever starts the desktop process.
// It writes the ready file once its window exists.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: desktop_holder <ready file>\n", stderr);
    return 2;
  }
  HWND window = CreateWindowExW(0, L"STATIC", L"desktop holder", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr || GetDesktopWindow() == nullptr) {
    return 1;
  }
  std::FILE* ready = std::fopen(argv[1], "w");
  if (ready == nullptr) {
    return 1;
  }
  std::fclose(ready);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    DispatchMessageW(&message);
  }
  return 0;
}
