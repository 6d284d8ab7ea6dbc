# Builds the README's C quickstart as the README says (C11, the import
# library) with every warning an error, and runs it under Wine: the first
# thing a newcomer copies must work.
#   cmake -DREADME=<README.md> -DCC=<gcc> -DINCLUDES=<dir;dir...> -DLIBDIR=<lib>
#         -DEXE=<bin/readme_quickstart.exe> "-DEMULATOR=<wine-run.sh;prefix>"
#         -P check_readme_quickstart.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${README} readme)
if(NOT readme MATCHES "\n## Quickstart in C\n[^`]*```c\n(.*)\n```\n")
  message(FATAL_ERROR "${README} has no C block under \"## Quickstart in C\"")
endif()
string(REGEX REPLACE "\n```.*" "" code "${CMAKE_MATCH_1}")
get_filename_component(dir ${EXE} DIRECTORY)
set(source ${dir}/readme_quickstart.c)
file(WRITE ${source} "${code}\n")

list(TRANSFORM INCLUDES PREPEND -I OUTPUT_VARIABLE include_flags)
execute_process(COMMAND ${CC} -std=c11 -Wall -Wextra -pedantic -Werror ${include_flags} ${source}
                        -L${LIBDIR} -lkxagent -o ${EXE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "the README's quickstart does not build cleanly:\n${out}")
endif()
execute_process(COMMAND ${EMULATOR} ${EXE} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE out TIMEOUT 120)
# Alone on the desktop: neither the post nor the request finds the IM client.
if(NOT status EQUAL 0 OR NOT out MATCHES "posted: 0\r?\nno reply\r?\nscore: 1234\r?\n")
  message(FATAL_ERROR "the README's quickstart ended with ${status}:\n${out}")
endif()
message(STATUS "the README's quickstart builds and runs")
