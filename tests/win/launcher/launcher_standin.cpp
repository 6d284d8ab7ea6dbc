// Stands in for the launcher: writes the parameters it was started with
// (its command line after the program name and the one space the shell puts
// before them) as UTF-16 to the file named by KX_LAUNCHER_STANDIN_OUT, and
// exits. The text is written beside the file first and then moved into
// place, so a reader never sees half of it.
#include <windows.h>

#include <string>

namespace {

std::wstring ParametersOf(const wchar_t* commandLine) {
  const wchar_t* rest = commandLine;
  if (*rest == L'"') {
    ++rest;
    while (*rest != L'\0' && *rest != L'"') {
      ++rest;
    }
    if (*rest == L'"') {
      ++rest;
    }
  } else {
    while (*rest != L'\0' && *rest != L' ' && *rest != L'\t') {
      ++rest;
    }
  }
  if (*rest == L' ' || *rest == L'\t') {
    ++rest;
  }
  return rest;
}

bool WriteParameters(const std::wstring& target, const std::wstring& parameters) {
  const std::wstring partial = target + L".part";
  const HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  const DWORD bytes = static_cast<DWORD>(parameters.size() * sizeof(wchar_t));
  DWORD written = 0;
  const bool ok = WriteFile(file, parameters.data(), bytes, &written, nullptr) && written == bytes;
  CloseHandle(file);
  return ok && MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  wchar_t target[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"KX_LAUNCHER_STANDIN_OUT", target, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    return 2;
  }
  return WriteParameters(target, ParametersOf(GetCommandLineW())) ? 0 : 1;
}
