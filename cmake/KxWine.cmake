# Windows binaries land in one folder, so that tests find the DLL and the
# helper programs beside themselves, and run under Wine in a prefix that
# belongs to this build tree (never the user's ~/.wine).
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

set(KX_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
set(KX_WINE_RUN ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KX_WINE_RUN};${KX_WINEPREFIX})

# One persistent wineserver for the whole test run, stopped after it.
add_test(NAME wine.prefix.start
         COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-prefix.sh start ${KX_WINEPREFIX})
set_tests_properties(wine.prefix.start PROPERTIES FIXTURES_SETUP wine)
add_test(NAME wine.prefix.stop
         COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-prefix.sh stop ${KX_WINEPREFIX})
set_tests_properties(wine.prefix.stop PROPERTIES FIXTURES_CLEANUP wine)

# GoogleTest from Debian's source package, built with the cross compiler.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# kx_wine_test(<target> [CENTER]): registers a Windows test executable with
# ctest. CENTER marks tests that meet under the fixed center name through the
# exports; they run one at a time.
function(kx_wine_test target)
  cmake_parse_arguments(arg "CENTER" "TIMEOUT" "" ${ARGN})
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine LABELS wine)
  if(arg_CENTER)
    set_tests_properties(${target} PROPERTIES RESOURCE_LOCK kx_center_name)
  endif()
  if(arg_TIMEOUT)
    set_tests_properties(${target} PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
endfunction()
