// Every export runs its body through Guarded: no exception crosses the DLL
// boundary; a failing call returns its family's failure result instead.
#pragma once

#define KXAGENT_API extern "C" __declspec(dllexport)
#include "kxagent.h"

#include <string_view>

namespace kx {

// A caller's text argument; a null pointer reads as the empty text.
inline std::string_view TextOrEmpty(const char* text) {
  return text == nullptr ? std::string_view() : std::string_view(text);
}

template <typename Result, typename Body>
Result Guarded(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

template <typename Body>
void Guarded(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace kx
