// The launcher's "-c" argument: a text passed intact whatever bytes it holds,
// as base64 whose '+' and '/' are written '#' and '$' so that the shell and
// the launcher's own command-line parsing leave it alone.
#pragma once

#include <string>
#include <string_view>

namespace kx {

// The standard base64 alphabet; the substitution happens on output.
inline constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The bytes of `text` as they are (no code-page conversion), in base64 with
// '=' padding and no line breaks, '+' as '#' and '/' as '$'. The result is
// ASCII, so each character is its own UTF-16 unit.
std::wstring EncodeLauncherText(std::string_view text);

}  // namespace kx
