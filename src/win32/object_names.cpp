#include "win32/object_names.h"

namespace kx {

namespace {
constexpr size_t kMaxObjectNameUnits = 79;
}

std::wstring FormatObjectName(const wchar_t* regionName, const wchar_t* suffix) {
  std::wstring name(regionName);
  name += suffix;
  if (name.size() > kMaxObjectNameUnits) {
    name.resize(kMaxObjectNameUnits);
  }
  return name;
}

}  // namespace kx
