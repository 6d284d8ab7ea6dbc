#include "launcher/path_text.h"

#include <algorithm>
#include <cwctype>

namespace kx {

namespace {

bool IsWhitespace(wchar_t unit) {
  return std::iswspace(static_cast<wint_t>(unit)) != 0;
}

}  // namespace

void TrimWhitespace(std::wstring& text) {
  const auto first = std::find_if_not(text.begin(), text.end(), IsWhitespace);
  if (first == text.end()) {
    text.clear();
    return;
  }
  const auto last = std::find_if_not(text.rbegin(), text.rend(), IsWhitespace).base();
  text.erase(last, text.end());
  text.erase(text.begin(), first);
}

void StripQuotes(std::wstring& text) {
  const size_t lastKept = text.find_last_not_of(L'"');
  if (lastKept == std::wstring::npos) {
    text.clear();
    return;
  }
  text.erase(lastKept + 1);
  text.erase(0, text.find_first_not_of(L'"'));
}

std::wstring ParentDirectory(const std::wstring& path) {
  std::wstring parent = path;
  std::replace(parent.begin(), parent.end(), L'/', L'\\');
  if (!parent.empty() && parent.back() == L'\\') {
    parent.pop_back();
  }
  const size_t separator = parent.rfind(L'\\');
  if (separator == std::wstring::npos) {
    return {};
  }
  parent.resize(separator);
  return parent;
}

}  // namespace kx
