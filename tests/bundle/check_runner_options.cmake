# kxtestrun's own options, as a user on Windows meets them: --help prints the
# usage and exits 0; a filter that matches no case exits 2 and says so,
# instead of a run of nothing that looks like a passed one.
#   cmake -DRUNNER=<kxtestrun.exe> "-DEMULATOR=<wine-run.sh;prefix>" -P check_runner_options.cmake
cmake_minimum_required(VERSION 3.25)
set(failures "")

execute_process(COMMAND ${EMULATOR} ${RUNNER} --help RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "^usage: kxtestrun" OR NOT err STREQUAL "")
  list(APPEND failures "--help gave exit code ${status}, stdout \"${out}\", stderr \"${err}\"")
endif()

execute_process(COMMAND ${EMULATOR} ${RUNNER} --filter "no_such_tests.*" RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT err MATCHES "the filter \"no_such_tests\\.\\*\" matches no case")
  list(APPEND failures "a filter matching nothing gave exit code ${status}, stderr \"${err}\"")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "kxtestrun's options:\n  ${text}")
endif()
message(STATUS "kxtestrun: --help exits 0, a filter matching nothing exits 2 and says so")
