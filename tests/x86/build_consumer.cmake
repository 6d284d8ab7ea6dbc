# Builds one x86 consumer against the installed x86 part of the package
# (without running it) and checks its import table: kxagent.dll bound by
# ordinals of 1 to 49 only, kxlink.dll by undecorated names only, and for
# the every-* kinds one import per exported function.
#   cmake -DKIND=c11|link-c11|msvc|link-msvc|every-c11|every-msvc|every-cxx20
#         -DPREFIX=<installed> -DINCLUDE=<include/> -DGENERATED=<generated include folder>
#         -DSOURCE=<tests/consumers> -DEVERY=<every_export.c> -DAGENT_FUNCTIONS=<n>
#         -DLINK_FUNCTIONS=<n> -DWORK=<folder> -DVERSION=<x.y.z> -DCC=<MinGW gcc>
#         -DCXX=<MinGW g++> -DCLANG=<clang> -DOBJDUMP=<objdump> -P build_consumer.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(lib ${PREFIX}/lib/x86)
set(warnings -Wall -Wextra -pedantic -Werror)
set(defines "-DKX_CONSUMER_NAME=\"x86\"" "-DKX_EXPECTED_VERSION=\"${VERSION}\"")
set(includes -I${INCLUDE} -I${GENERATED})
# The MSVC ABI with no C runtime, as tests/consumers/clang-msvc.cmake has it.
set(msvc ${CLANG} --target=i686-pc-windows-msvc -ffreestanding -fuse-ld=lld -nostdlib
    -Wl,/nodefaultlib -Wl,/entry:KxEntry -Wl,/subsystem:console)

if(KIND STREQUAL "c11")
  set(command ${CC} -std=c11 ${SOURCE}/c11_main.c ${SOURCE}/consumer_checks.c
      ${lib}/libkxagent.dll.a)
elseif(KIND STREQUAL "link-c11")
  set(command ${CC} -std=c11 ${SOURCE}/link_main.c ${SOURCE}/link_checks.c
      ${lib}/libkxlink.dll.a ${lib}/libkxagent.dll.a)
elseif(KIND STREQUAL "msvc")
  set(command ${msvc} -std=c11 ${SOURCE}/msvc_entry.c ${SOURCE}/consumer_checks.c
      ${lib}/kxagent.lib)
elseif(KIND STREQUAL "link-msvc")
  set(command ${msvc} -std=c11 ${SOURCE}/link_msvc_entry.c ${SOURCE}/link_checks.c
      ${lib}/kxlink.lib ${lib}/kxagent.lib)
elseif(KIND STREQUAL "every-c11")
  set(command ${CC} -std=c11 ${EVERY} ${lib}/libkxagent.dll.a ${lib}/libkxlink.dll.a)
elseif(KIND STREQUAL "every-msvc")
  set(command ${msvc} -std=c11 -DKX_MSVC_ENTRY ${EVERY} ${lib}/kxagent.lib ${lib}/kxlink.lib)
elseif(KIND STREQUAL "every-cxx20")
  set(command ${CXX} -std=c++20 -x c++ ${EVERY} -x none ${lib}/libkxagent.dll.a
      ${lib}/libkxlink.dll.a)
else()
  message(FATAL_ERROR "no consumer kind ${KIND}")
endif()
execute_process(COMMAND ${command} ${warnings} ${includes} ${defines} -o ${WORK}/consumer.exe
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  list(JOIN command " " text)
  message(FATAL_ERROR "${text}\nfailed (${status}):\n${out}")
endif()

execute_process(COMMAND ${OBJDUMP} -p ${WORK}/consumer.exe OUTPUT_VARIABLE headers
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT headers MATCHES "file format pei-i386\n")
  message(FATAL_ERROR "the ${KIND} consumer is not an i386 program")
endif()
# The import lines of one DLL: "<thunk> <hint or ordinal> <name or <none>>".
function(imports_of dll variable)
  string(REGEX MATCH "DLL Name: ${dll}\n[^\n]*Member-Name[^\n]*\n([^\n]+\n)*" block "${headers}")
  string(REGEX MATCHALL "\n\t[0-9a-f]+\t[^\n]+" lines "${block}")
  list(TRANSFORM lines STRIP)
  set(${variable} "${lines}" PARENT_SCOPE)
endfunction()
set(failures "")
imports_of(kxagent.dll agent)
foreach(line IN LISTS agent)
  if(NOT line MATCHES "^8[0-9a-f]+\t +([0-9]+)  <none>$" OR CMAKE_MATCH_1 LESS 1
     OR CMAKE_MATCH_1 GREATER 49)
    list(APPEND failures "kxagent.dll import \"${line}\" is not by an ordinal of 1 to 49")
  endif()
endforeach()
imports_of(kxlink.dll link)
foreach(line IN LISTS link)
  if(NOT line MATCHES "^[0-9a-f]+\t +[0-9]+  KxLink[A-Za-z0-9]+$")
    list(APPEND failures "kxlink.dll import \"${line}\" is not by an undecorated name")
  endif()
endforeach()
list(LENGTH agent agent_imports)
list(LENGTH link link_imports)
if(KIND MATCHES "^every-" AND (NOT agent_imports EQUAL AGENT_FUNCTIONS
                               OR NOT link_imports EQUAL LINK_FUNCTIONS))
  list(APPEND failures "${agent_imports} kxagent.dll and ${link_imports} kxlink.dll imports, "
                       "not ${AGENT_FUNCTIONS} and ${LINK_FUNCTIONS}")
endif()
if(agent_imports EQUAL 0 OR (KIND MATCHES "link|every" AND link_imports EQUAL 0))
  list(APPEND failures "no import of a DLL it calls")
endif()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "the ${KIND} consumer's imports:\n  ${text}")
endif()
message(STATUS "the ${KIND} consumer: ${agent_imports} kxagent.dll imports by ordinal, "
               "${link_imports} kxlink.dll imports by name")
