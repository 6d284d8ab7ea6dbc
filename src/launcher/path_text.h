// In-place clean-up and splitting of path texts as the launcher's INI file
// and registry entry hold them.
#pragma once

#include <string>

namespace kx {

// Removes the white space (as iswspace sees it) before the first and after
// the last other character; a text of white space alone becomes empty.
void TrimWhitespace(std::wstring& text);

// Removes every '"' at the end, then every '"' at the start; quotes inside
// stay.
void StripQuotes(std::wstring& text);

// Everything before the last separator, after turning '/' into '\' and
// dropping one trailing '\'; "" when no separator remains.
std::wstring ParentDirectory(const std::wstring& path);

}  // namespace kx
