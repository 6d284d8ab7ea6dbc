# A project that uses the package but builds for the host (configured on
# Linux without a toolchain file) is stopped at find_package with a message
# that names the package's toolchain file, not later at <windows.h>.
#   cmake -DPREFIX=<installed package> -DWORK=<folder> -DGENERATOR=<generator>
#         -DMAKE_PROGRAM=<its program> -P check_host_refused.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${PREFIX}/share/doc/kxagent/examples/im_client -B ${WORK}
                        -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
                        -Dkxagent_DIR=${PREFIX}/lib/cmake/kxagent
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out}")
set(expected "kxagent is a package for Windows x64 and x86, and this project builds for Linux")
string(FIND "${flat}" "${expected}" said)
string(FIND "${flat}" "-DCMAKE_TOOLCHAIN_FILE=${PREFIX}/share/kxagent/cmake/mingw-w64-x86_64.cmake"
       named)
if(status EQUAL 0 OR said EQUAL -1 OR named EQUAL -1)
  message(FATAL_ERROR "configured for the host, the package was not refused as it should be "
                      "(exit code ${status}):\n${out}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "a configuration for the host stops at find_package(kxagent) and says why")
