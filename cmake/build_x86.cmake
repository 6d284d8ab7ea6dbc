# Builds the x86 tree of the preset windows-x86, configuring it first when it
# has no cache yet.
#   cmake -DSOURCE_DIR=<sources> -DBUILD=<build/windows-x86> -P build_x86.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS ${BUILD}/CMakeCache.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} --preset windows-x86 WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} COMMAND_ERROR_IS_FATAL ANY)
