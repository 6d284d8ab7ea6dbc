# A consumer with the MSVC ABI and no SDK: clang for x86_64-pc-windows-msvc,
# or i686-pc-windows-msvc,
# linked by lld-link with no default libraries and the program's own entry
# point (KxEntry), so that nothing but kxagent.lib resolves its imports.
set(CMAKE_SYSTEM_NAME Windows)
# KX_MSVC_TARGET=i686-pc-windows-msvc makes it an x86 consumer.
# try_compile projects read this file again and get the choice passed on.
if(NOT DEFINED KX_MSVC_TARGET)
  set(KX_MSVC_TARGET x86_64-pc-windows-msvc)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KX_MSVC_TARGET)
if(KX_MSVC_TARGET MATCHES "^i686")
  set(CMAKE_SYSTEM_PROCESSOR X86)
else()
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
endif()
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${KX_MSVC_TARGET})
# No C runtime to link a test program against: compiler checks build a
# static library instead.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_INIT "-ffreestanding")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-fuse-ld=lld -nostdlib -Wl,/nodefaultlib -Wl,/entry:KxEntry -Wl,/subsystem:console")
