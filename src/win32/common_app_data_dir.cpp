#include "win32/common_app_data_dir.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

namespace kx {

namespace {

// COM is needed by the shell's folder lookup for this call only; it is
// released again only when this call was the one that initialised it.
class ComScope {
 public:
  ComScope() : result_(CoInitialize(nullptr)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) {
      CoUninitialize();
    }
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

}  // namespace

std::wstring GetCommonAppDataDir() {
  ComScope com;
  LPITEMIDLIST items = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_COMMON_APPDATA, &items))) {
    wchar_t buffer[MAX_PATH] = {};
    if (SHGetPathFromIDListW(items, buffer)) {
      folder = buffer;
    }
  }
  if (items != nullptr) {
    CoTaskMemFree(items);
  }
  return folder;
}

}  // namespace kx
