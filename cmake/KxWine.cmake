# Windows binaries land in one folder, so that tests find the DLL and the
# helper programs beside themselves, and run under Wine in a prefix that
# belongs to this build tree (never the user's ~/.wine).
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

set(KX_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
set(KX_WINE_RUN ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KX_WINE_RUN};${KX_WINEPREFIX})

# One persistent wineserver for the whole test run, stopped after it, and
# one program holding the desktop meanwhile (tests/win/common/desktop_holder).
add_test(NAME wine.prefix.start
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh start ${KX_WINEPREFIX}
                 $<TARGET_FILE:desktop_holder>)
set_tests_properties(wine.prefix.start PROPERTIES FIXTURES_SETUP wine)
add_test(NAME wine.prefix.stop
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh stop ${KX_WINEPREFIX})
set_tests_properties(wine.prefix.stop PROPERTIES FIXTURES_CLEANUP wine)

# GoogleTest from Debian's source package, built with the cross compiler.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)

# Far above what a passing case takes (seconds; the longest waits a case
# makes are a minute each): a hung case fails alone instead of holding up
# the run. The test bundle's runner gives each case the same limit.
set(KX_WINE_TEST_TIMEOUT 300)

# kx_wine_test(<target> [CENTER | SHARES <resource>] [NEEDS <need>...]):
# registers each case of a Windows test executable with ctest, so that a
# failure names its case, and lists the executable in the test bundle
# (tests/bundle) with what its cases need of a Windows machine (see
# tests/bundle/machine.h) beyond a standard user's rights.
# The cases are listed under Wine when ctest starts (the listing needs the
# emulator, which the build does not run). CENTER marks tests that meet under
# the fixed center name through the exports; they run one at a time. SHARES
# names other state of the prefix that the cases change (a file, a registry
# key): a parallel run (ctest -j) runs them one at a time as well.
function(kx_wine_test target)
  cmake_parse_arguments(arg "CENTER" "SHARES" "NEEDS" ${ARGN})
  set(properties FIXTURES_REQUIRED wine LABELS wine TIMEOUT ${KX_WINE_TEST_TIMEOUT})
  if(arg_CENTER)
    list(APPEND properties RESOURCE_LOCK kx_center_name)
  elseif(arg_SHARES)
    list(APPEND properties RESOURCE_LOCK ${arg_SHARES})
  endif()
  # The first listing may create the prefix, which takes a while.
  gtest_discover_tests(${target} TEST_PREFIX "${target}." NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT 300 PROPERTIES ${properties})
  if(arg_NEEDS)
    list(JOIN arg_NEEDS "," needs)
  else()
    set(needs "-")
  endif()
  set_property(GLOBAL APPEND PROPERTY KX_BUNDLE_TESTS "${target} ${KX_WINE_TEST_TIMEOUT} ${needs}")
endfunction()
