# Windows x86 (32-bit) with clang and lld for the MinGW runtime (see
# clang-mingw-w64.cmake): kxagent.dll and kxlink.dll for 32-bit programs.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KX_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw-w64.cmake)
