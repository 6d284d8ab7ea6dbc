# Checks the native DLLs of the npm package: bin/ holds kxlink.dll for x64
# and for x86, nothing else, each the bytes of its own build.
#   cmake -DTARBALL=<kxlink-<version>.tgz> -DWORK=<folder>
#         -DX64=<the x64 kxlink.dll> -DX86=<the x86 kxlink.dll> -P check_npm_package.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(ARCHIVE_EXTRACT INPUT ${TARBALL} DESTINATION ${WORK})
set(bin ${WORK}/package/bin)
file(GLOB_RECURSE packed RELATIVE ${bin} ${bin}/*)
if(NOT packed STREQUAL "x64/kxlink.dll;x86/kxlink.dll")
  message(FATAL_ERROR "the npm package's bin/ holds [${packed}], not x64/kxlink.dll and x86/kxlink.dll")
endif()
foreach(arch x64 x86)
  string(TOUPPER ${arch} built)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${bin}/${arch}/kxlink.dll ${${built}}
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "bin/${arch}/kxlink.dll of the npm package is not the ${arch} build's ${${built}}")
  endif()
endforeach()
message(STATUS "the npm package holds the x64 and the x86 kxlink.dll as built")
