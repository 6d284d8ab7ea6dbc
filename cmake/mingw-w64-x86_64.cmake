# Cross-compiles for Windows x64 with the MinGW-w64 GCC compilers:
#   cmake -DCMAKE_TOOLCHAIN_FILE=<this file> ...
# The posix-thread compilers are taken where they are installed (Debian and
# Ubuntu name them *-posix; the win32-thread ones of GCC 12 and earlier have
# no std::thread or std::mutex), else the compilers of the plain names.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
find_program(KX_MINGW_C NAMES x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-gcc REQUIRED)
find_program(KX_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++ REQUIRED)
find_program(KX_MINGW_WINDRES NAMES x86_64-w64-mingw32-windres REQUIRED)
set(CMAKE_C_COMPILER ${KX_MINGW_C})
set(CMAKE_CXX_COMPILER ${KX_MINGW_CXX})
set(CMAKE_RC_COMPILER ${KX_MINGW_WINDRES})
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Every program links the GCC runtime, libstdc++ and winpthread statically, so
# that it imports nothing but system DLLs (and the package's) and runs on a
# clean Windows machine without libgcc_s_seh-1.dll, libstdc++-6.dll or
# libwinpthread-1.dll beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
