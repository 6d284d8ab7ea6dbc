# Builds the x86 tree of the preset windows-x86, configuring it first when it
# has no cache yet or its launcher INI section is not the x64 build's.
#   cmake -DSOURCE_DIR=<sources> -DBUILD=<build/windows-x86> -DINI_SECTION=<section>
#         -P build_x86.cmake
cmake_minimum_required(VERSION 3.25)
set(configured "")
if(EXISTS ${BUILD}/CMakeCache.txt)
  file(STRINGS ${BUILD}/CMakeCache.txt configured REGEX "^KX_LAUNCHER_INI_SECTION:")
endif()
if(NOT configured STREQUAL "KX_LAUNCHER_INI_SECTION:STRING=${INI_SECTION}")
  execute_process(COMMAND ${CMAKE_COMMAND} --preset windows-x86
                          -DKX_LAUNCHER_INI_SECTION=${INI_SECTION}
                  WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} COMMAND_ERROR_IS_FATAL ANY)
