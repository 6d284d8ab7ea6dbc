# Compiles header_user.c, a strict caller of kxagent.h with a Packet type of
# its own, the ways integrators build: C11 and C++20 with MinGW, and the same
# for the MSVC target with clang; every warning is an error. A 32-bit build
# must stop at the header's own #error.
#   cmake -DCC=<gcc> -DCXX=<g++> -DCLANG=<clang> -DINCLUDES=<dir;dir...>
#         -DSOURCE=<header_user.c> -P check_public_header.cmake
# INCLUDES: where kxagent.h and the generated kxagent_version.h are.
cmake_minimum_required(VERSION 3.25)

list(TRANSFORM INCLUDES PREPEND -I OUTPUT_VARIABLE include_flags)
set(strict -Wall -Wextra -pedantic -Werror -fsyntax-only ${include_flags})
set(as_c -std=c11 -x c)
set(as_cxx -std=c++20 -Wold-style-cast -x c++)
set(msvc_x64 --target=x86_64-pc-windows-msvc -ffreestanding)

set(failures "")

# compiles(<label> <command>...): the command must succeed without a word.
function(compiles label)
  execute_process(COMMAND ${ARGN} ${SOURCE} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "")
    set(failures "${failures}\n${label}: ${ARGN}\n${out}" PARENT_SCOPE)
  endif()
endfunction()

# refuses_32_bit(<label> <command>...): the command must fail at the #error.
function(refuses_32_bit label)
  execute_process(COMMAND ${ARGN} ${SOURCE} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  if(status EQUAL 0 OR NOT out MATCHES "kxagent.dll is a 64-bit \\(x64\\) DLL")
    set(failures "${failures}\n${label} was not refused by the header: ${ARGN}\n${out}"
        PARENT_SCOPE)
  endif()
endfunction()

compiles("MinGW C11" ${CC} ${as_c} ${strict})
compiles("MinGW C++20" ${CXX} ${as_cxx} ${strict})
compiles("MSVC target C11" ${CLANG} ${msvc_x64} ${as_c} ${strict})
compiles("MSVC target C++20" ${CLANG} ${msvc_x64} ${as_cxx} ${strict})
refuses_32_bit("MinGW -m32" ${CC} -m32 ${as_c} -fsyntax-only ${include_flags})
refuses_32_bit("MSVC target x86" ${CLANG} --target=i686-pc-windows-msvc -ffreestanding ${as_c}
               -fsyntax-only ${include_flags})

if(failures)
  message(FATAL_ERROR "kxagent.h does not fit every caller:${failures}")
endif()
message(STATUS "kxagent.h: strict C11 and C++20 with MinGW and the MSVC target; 32-bit refused")
