# Cross-compiles for Windows with clang and lld against the MinGW-w64
# headers and import libraries and the posix-thread GCC runtime (libstdc++,
# libgcc, winpthread), so that each shipped binary gets a PDB (CodeView)
# beside its DWARF debug file. Every object is LLVM bitcode, compiled to
# machine code only when lld links: clang writes its own command line, with
# the build's absolute paths, into the CodeView of each object it compiles,
# whereas the code generated at link time carries none.
# The architecture's toolchain file (clang-mingw-w64-x86_64.cmake,
# clang-mingw-w64-i686.cmake) names CMAKE_SYSTEM_PROCESSOR and
# KX_MINGW_TRIPLE, then includes this one.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${KX_MINGW_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${KX_MINGW_TRIPLE})
set(CMAKE_RC_COMPILER ${KX_MINGW_TRIPLE}-windres)
# Archives of bitcode need LLVM's archiver for their symbol tables; the
# binutils ones strip and inspect the linked PE files.
set(CMAKE_AR llvm-ar-14 CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib-14 CACHE FILEPATH "")
set(CMAKE_OBJCOPY ${KX_MINGW_TRIPLE}-objcopy CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${KX_MINGW_TRIPLE}-objdump CACHE FILEPATH "")
set(CMAKE_FIND_ROOT_PATH /usr/${KX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The MinGW GCC of the same runtime, for the checks that build a program as
# an integrator with that compiler would.
set(KX_MINGW_GCC ${KX_MINGW_TRIPLE}-gcc-posix)
set(KX_MINGW_GXX ${KX_MINGW_TRIPLE}-g++-posix)
set(KX_MINGW_GCC_TOOLCHAIN ${CMAKE_CURRENT_LIST_DIR}/mingw-w64-${CMAKE_SYSTEM_PROCESSOR}.cmake)

# clang does not find a GCC installation whose folder is named "12-posix":
# its libstdc++ headers and runtime libraries are named here.
execute_process(COMMAND ${KX_MINGW_GXX} -print-file-name=libstdc++.a
                OUTPUT_VARIABLE kx_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(KX_MINGW_GCC_LIB_DIR ${kx_libstdcxx} DIRECTORY)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${KX_MINGW_GCC_LIB_DIR}/include/c++
    ${KX_MINGW_GCC_LIB_DIR}/include/c++/${KX_MINGW_TRIPLE} ${KX_MINGW_GCC_LIB_DIR}/include/c++/backward)

# DWARF for gdb and addr2line, CodeView for the PDB; both generated at link
# time from the bitcode.
set(kx_debug_formats "-gdwarf -gcodeview -flto")
set(CMAKE_C_FLAGS_INIT "${kx_debug_formats}")
set(CMAKE_CXX_FLAGS_INIT "-nostdinc++ ${kx_debug_formats}")
# Every binary links the GCC runtime, libstdc++ and winpthread statically, so
# that it imports nothing but system DLLs and runs on a clean Windows machine;
# lld finds an archive's symbols wherever it stands on the line. A link line
# also carries the compile flags, which clang would note as unused there.
# Programs reserve the 2 MiB of stack that GNU ld gives MinGW programs (lld's
# own default is 1 MiB, under which a 1 MiB WM_COPYDATA fails under Wine).
set(kx_link "-fuse-ld=lld -flto -static -L${KX_MINGW_GCC_LIB_DIR} -lpthread -Wl,--stack,0x200000")
string(APPEND kx_link " -Qunused-arguments")
# x86 unwinds C++ exceptions through DWARF tables that GCC's crtbegin.o
# registers with libgcc when the module starts. clang would take the MinGW
# runtime's crtbegin.o, which registers nothing, and every throw, even one
# caught in the same function, would end the process; -B points it at GCC's.
# x64 unwinds through SEH tables and keeps the runtime's.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  string(APPEND kx_link " -B${KX_MINGW_GCC_LIB_DIR}")
endif()
set(CMAKE_EXE_LINKER_FLAGS_INIT "${kx_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${kx_link}")
