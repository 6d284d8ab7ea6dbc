# Cross-compiles for Windows x86 (32-bit) with the MinGW-w64 GCC compilers:
#   cmake -DCMAKE_TOOLCHAIN_FILE=<this file> ...
# find_package(kxagent) then gives the x86 DLLs. The posix-thread compilers
# are taken where they are installed (Debian and Ubuntu name them *-posix),
# else the compilers of the plain names.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
find_program(KX_MINGW_C NAMES i686-w64-mingw32-gcc-posix i686-w64-mingw32-gcc REQUIRED)
find_program(KX_MINGW_CXX NAMES i686-w64-mingw32-g++-posix i686-w64-mingw32-g++ REQUIRED)
find_program(KX_MINGW_WINDRES NAMES i686-w64-mingw32-windres REQUIRED)
set(CMAKE_C_COMPILER ${KX_MINGW_C})
set(CMAKE_CXX_COMPILER ${KX_MINGW_CXX})
set(CMAKE_RC_COMPILER ${KX_MINGW_WINDRES})
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The GCC runtime, libstdc++ and winpthread linked statically, so that a
# program needs no libgcc_s_dw2-1.dll, libstdc++-6.dll or libwinpthread-1.dll
# beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
