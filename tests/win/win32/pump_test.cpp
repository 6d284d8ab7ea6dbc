// Ordinal 48 of the library, bound by ordinal as callers bind it.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "kxagent.h"

namespace kx::test {
namespace {

std::vector<UINT> g_dispatched;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_APP) {
    g_dispatched.push_back(message);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(AgentPumpMessage, DispatchesOneMessagePerCallAndReportsAnEmptyQueue) {
  HMODULE library = LoadLibraryW(L"kxagent.dll");
  ASSERT_NE(nullptr, library);
  using Pump = decltype(&::AgentPumpMessage);
  auto pump = reinterpret_cast<Pump>(
      reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(48))));
  ASSERT_NE(nullptr, pump);

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = RecordingProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"kxct.pump";
  ASSERT_NE(0, RegisterClassExW(&windowClass));
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(nullptr, window);
  while (pump()) {
  }
  g_dispatched.clear();
  EXPECT_FALSE(pump());

  ASSERT_TRUE(PostMessageW(window, WM_APP + 1, 0, 0));
  ASSERT_TRUE(PostMessageW(window, WM_APP + 2, 0, 0));
  EXPECT_TRUE(pump());
  EXPECT_EQ(std::vector<UINT>{WM_APP + 1}, g_dispatched);
  EXPECT_TRUE(pump());
  EXPECT_EQ((std::vector<UINT>{WM_APP + 1, WM_APP + 2}), g_dispatched);
  EXPECT_FALSE(pump());

  DestroyWindow(window);
  UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
  FreeLibrary(library);
}

}  // namespace
}  // namespace kx::test
