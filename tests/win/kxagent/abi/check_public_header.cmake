# Compiles header_user.c, a strict caller of kxagent.h with a Packet type of
# its own, the ways integrators build: C11 and C++20 with MinGW, and the same
# for the MSVC target with clang, each for x64 and for x86; every warning is
# an error.
#   cmake -DCC=<gcc> -DCXX=<g++> -DCLANG=<clang> -DINCLUDES=<dir;dir...>
#         -DSOURCE=<header_user.c> -P check_public_header.cmake
# INCLUDES: where kxagent.h and the generated kxagent_version.h are.
cmake_minimum_required(VERSION 3.25)

list(TRANSFORM INCLUDES PREPEND -I OUTPUT_VARIABLE include_flags)
set(strict -Wall -Wextra -pedantic -Werror -fsyntax-only ${include_flags})
set(as_c -std=c11 -x c)
set(as_cxx -std=c++20 -Wold-style-cast -x c++)
set(msvc_x64 --target=x86_64-pc-windows-msvc -ffreestanding)
set(msvc_x86 --target=i686-pc-windows-msvc -ffreestanding)
set(mingw_x86 --target=i686-w64-mingw32)

set(failures "")

# compiles(<label> <command>...): the command must succeed without a word.
function(compiles label)
  execute_process(COMMAND ${ARGN} ${SOURCE} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "")
    set(failures "${failures}\n${label}: ${ARGN}\n${out}" PARENT_SCOPE)
  endif()
endfunction()

compiles("MinGW C11" ${CC} ${as_c} ${strict})
compiles("MinGW C++20" ${CXX} ${as_cxx} ${strict})
compiles("MSVC target C11" ${CLANG} ${msvc_x64} ${as_c} ${strict})
compiles("MSVC target C++20" ${CLANG} ${msvc_x64} ${as_cxx} ${strict})
compiles("MinGW x86 C11" ${CLANG} ${mingw_x86} ${as_c} ${strict})
compiles("MinGW x86 C++20" ${CLANG} ${mingw_x86} ${as_cxx} ${strict})
compiles("MSVC target x86 C11" ${CLANG} ${msvc_x86} ${as_c} ${strict})
compiles("MSVC target x86 C++20" ${CLANG} ${msvc_x86} ${as_cxx} ${strict})

if(failures)
  message(FATAL_ERROR "kxagent.h does not fit every caller:${failures}")
endif()
message(STATUS "kxagent.h: strict C11 and C++20 with MinGW and the MSVC target, x64 and x86")
