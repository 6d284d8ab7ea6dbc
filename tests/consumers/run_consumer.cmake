# Builds one consumer against the installed package alone, in a fresh
# folder, and runs it under Wine; its exit code is the number of the first
# check that failed.
# The link-* kinds are IM clients on kxlink.dll beside a game on kxagent.dll.
# The x86-* kinds are the CMake project as a 32-bit program, built but not
# run (this Wine runs no x86 code): the package must give it the x86 DLL.
#   cmake -DKIND=c11|mingw|msvc|example|link-c11|link-mingw|link-msvc|x86-mingw|x86-msvc
#         -DPREFIX=<installed package> -DOBJDUMP=<objdump>
#         -DWORK=<folder>
#         -DSOURCE=<tests/consumers> -DVERSION=<x.y.z> -DWINE_RUN=<wine-run.sh>
#         -DWINEPREFIX=<prefix> -DCC=<MinGW C compiler> -DTOOLCHAIN=<MinGW toolchain>
#         -DGENERATOR=<generator> -DMAKE_PROGRAM=<its program> -P run_consumer.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(step)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}\nfailed (${status}):\n${out}")
  endif()
endfunction()

if(KIND STREQUAL "c11")
  # A C11 program linked through the MinGW import library.
  step(${CC} -std=c11 -Wall -Wextra -pedantic -Werror -I${PREFIX}/include
       "-DKX_CONSUMER_NAME=\"c11\"" "-DKX_EXPECTED_VERSION=\"${VERSION}\""
       ${SOURCE}/c11_main.c ${SOURCE}/consumer_checks.c ${PREFIX}/lib/libkxagent.dll.a
       -o ${WORK}/consumer.exe)
  file(COPY ${PREFIX}/bin/kxagent.dll DESTINATION ${WORK})
  set(program consumer.exe)
elseif(KIND STREQUAL "example")
  # The example game from the package's own source and project, configured
  # with the package's own toolchain file, with no peers: it connects, finds
  # neither the IM client nor the launcher, and ends well.
  step(${CMAKE_COMMAND} -S ${PREFIX}/share/doc/kxagent/examples/game -B ${WORK} -G ${GENERATOR}
       -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
       -DCMAKE_TOOLCHAIN_FILE=${PREFIX}/share/kxagent/cmake/mingw-w64-x86_64.cmake
       -DCMAKE_BUILD_TYPE=Release -Dkxagent_DIR=${PREFIX}/lib/cmake/kxagent)
  step(${CMAKE_COMMAND} --build ${WORK})
  set(program example_game.exe)
elseif(KIND STREQUAL "link-c11")
  # A C11 IM client linked through the MinGW import libraries.
  step(${CC} -std=c11 -Wall -Wextra -pedantic -Werror -I${PREFIX}/include
       "-DKX_CONSUMER_NAME=\"link_c11\"" "-DKX_EXPECTED_VERSION=\"${VERSION}\""
       ${SOURCE}/link_main.c ${SOURCE}/link_checks.c ${PREFIX}/lib/libkxlink.dll.a
       ${PREFIX}/lib/libkxagent.dll.a -o ${WORK}/consumer.exe)
  file(COPY ${PREFIX}/bin/kxlink.dll ${PREFIX}/bin/kxagent.dll DESTINATION ${WORK})
  set(program consumer.exe)
else()
  set(architecture "")
  if(KIND STREQUAL "x86-msvc")
    set(toolchain ${SOURCE}/clang-msvc.cmake)
    set(architecture -DKX_MSVC_TARGET=i686-pc-windows-msvc)
  elseif(KIND STREQUAL "x86-mingw")
    set(toolchain ${PREFIX}/share/kxagent/cmake/mingw-w64-i686.cmake)
  elseif(KIND MATCHES "msvc$")
    set(toolchain ${SOURCE}/clang-msvc.cmake)
  else()
    set(toolchain ${TOOLCHAIN})
  endif()
  if(KIND MATCHES "^link-")
    set(project ${SOURCE}/link_project)
  else()
    set(project ${SOURCE}/package_project)
  endif()
  step(${CMAKE_COMMAND} -S ${project} -B ${WORK} -G ${GENERATOR}
       -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_TOOLCHAIN_FILE=${toolchain} ${architecture}
       -DCMAKE_BUILD_TYPE=Release -DKX_EXPECTED_VERSION=${VERSION}
       -Dkxagent_DIR=${PREFIX}/lib/cmake/kxagent)
  step(${CMAKE_COMMAND} --build ${WORK})
  set(program consumer.exe)
endif()

if(KIND MATCHES "^x86-")
  foreach(binary ${program} kxagent.dll)
    execute_process(COMMAND ${OBJDUMP} -f ${WORK}/${binary} OUTPUT_VARIABLE format
                    COMMAND_ERROR_IS_FATAL ANY)
    if(NOT format MATCHES "file format pei-i386\n")
      message(FATAL_ERROR "the ${KIND} consumer's ${binary} is not an x86 binary:\n${format}")
    endif()
  endforeach()
  message(STATUS "the ${KIND} consumer built as an x86 program beside the x86 kxagent.dll")
  return()
endif()

execute_process(COMMAND ${WINE_RUN} ${WINEPREFIX} ${WORK}/${program} RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the ${KIND} consumer failed check ${status}:\n${out}")
endif()
if(KIND STREQUAL "example" AND NOT out MATCHES "connected as kx_vngame_demo_name_")
  message(FATAL_ERROR "the example game did not connect:\n${out}")
endif()
message(STATUS "the ${KIND} consumer passed every check")
