# Builds the shipped binaries again, from a copy of the sources in another
# folder with a build tree of its own, and requires each of them, its debug
# file and its PDB, the C# assembly, the NuGet and the npm package, to be byte for
# byte the ones of this build tree: no folder, path or time of the build may
# reach an output.
#   cmake -DSOURCE_DIR=<sources> -DBINARY_DIR=<build tree> -DWORK=<folder>
#         -DGIT=<git> -DINI_SECTION=<section> -DVERSION=<x.y.z> -P check_reproducible.cmake
cmake_minimum_required(VERSION 3.25)

# A deeper folder than the original, so that a path of any length shows.
set(copy ${WORK}/another/folder/kxagent)
file(REMOVE_RECURSE ${WORK})

# The files the build reads: tracked ones and new ones not yet added.
execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} ls-files --cached --others --exclude-standard
                OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" listed "${listed}")
foreach(file IN LISTS listed)
  if(file AND EXISTS ${SOURCE_DIR}/${file} AND NOT IS_DIRECTORY ${SOURCE_DIR}/${file})
    get_filename_component(folder ${copy}/${file} DIRECTORY)
    file(COPY ${SOURCE_DIR}/${file} DESTINATION ${folder})
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} --preset windows -DKX_LAUNCHER_INI_SECTION=${INI_SECTION}
                WORKING_DIRECTORY ${copy} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${copy}/build/windows
                        --target kxagent kxlink kxpeer kxinspect kxagent_nupkg kxlink_npm
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

set(differing "")
foreach(binary kxagent.dll kxlink.dll kxpeer.exe kxinspect.exe)
  get_filename_component(stem ${binary} NAME_WE)
  foreach(file ${binary} ${binary}.debug ${stem}.pdb)
    file(SHA256 ${BINARY_DIR}/bin/${file} here)
    file(SHA256 ${copy}/build/windows/bin/${file} there)
    message(STATUS "${file}: ${here} here, ${there} from ${copy}")
    if(NOT here STREQUAL there)
      list(APPEND differing ${file})
    endif()
  endforeach()
endforeach()
# The x86 DLLs, which the NuGet package made the copy build.
foreach(binary kxagent.dll kxlink.dll)
  get_filename_component(stem ${binary} NAME_WE)
  foreach(file ${binary} ${binary}.debug ${stem}.pdb)
    file(SHA256 ${SOURCE_DIR}/build/windows-x86/bin/${file} here)
    file(SHA256 ${copy}/build/windows-x86/bin/${file} there)
    message(STATUS "x86 ${file}: ${here} here, ${there} from ${copy}")
    if(NOT here STREQUAL there)
      list(APPEND differing x86/${file})
    endif()
  endforeach()
endforeach()
foreach(file bin/KxAgent.Net.dll bin/KxAgent.Net.xml nuget/KxAgent.${VERSION}.nupkg npm/kxlink-${VERSION}.tgz)
  file(SHA256 ${BINARY_DIR}/${file} here)
  file(SHA256 ${copy}/build/windows/${file} there)
  message(STATUS "${file}: ${here} here, ${there} from ${copy}")
  if(NOT here STREQUAL there)
    list(APPEND differing ${file})
  endif()
endforeach()
if(differing)
  message(FATAL_ERROR "built from another folder, these differ: ${differing}")
endif()
file(REMOVE_RECURSE ${WORK})
