# Runs the test bundle as a Windows user would: unpacked from its archive
# into a folder of its own, in a fresh Wine prefix, started through Wine's
# cmd with run-tests.cmd. MODE=whole runs every case and requires all to
# pass and the JUnit XML to account for each; MODE=x86 does the same with
# the x86 programs in the bundle's x86/. MODE=broken first breaks the
# bundle's kxagent.dll (PacketGetCommand, ordinal 14, returns a wrong
# value) and runs the cases of packet_boundary_test: the run must fail and
# name, in its summary and its XML, the cases that read a packet's command.
#   cmake -DMODE=whole|x86|broken -DDIST=<archives> -DVERSION=<x.y.z> -DWORK=<folder>
#         -DSOURCE_DIR=<source tree> -DPYTHON=<python3> -P check_bundle.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(zip ${DIST}/kxagent-${VERSION}-win64-tests.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status)
set(bundle ${WORK}/kxagent-${VERSION}-tests)
if(NOT status EQUAL 0 OR NOT EXISTS ${bundle}/run-tests.cmd)
  message(FATAL_ERROR "${zip} did not unpack into ${bundle} with its run-tests.cmd")
endif()

set(arguments "")
if(MODE STREQUAL "x86")
  set(bundle ${bundle}/x86)
  if(NOT EXISTS ${bundle}/run-tests.cmd)
    message(FATAL_ERROR "${zip} holds no x86/run-tests.cmd")
  endif()
elseif(MODE STREQUAL "broken")
  execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/tests/bundle/break_export.py ${bundle}/kxagent.dll 14 0x5EED
                  COMMAND_ERROR_IS_FATAL ANY)
  set(arguments --filter "packet_boundary_test.*")
endif()

set(prefix ${WORK}/wineprefix)
execute_process(COMMAND ${SOURCE_DIR}/scripts/wine-prefix.sh start ${prefix} RESULT_VARIABLE started)
if(NOT started EQUAL 0)
  # Now and then the first start of a fresh prefix fails inside Wine itself
  # ("could not load kernel32.dll"); a prefix made again from nothing starts.
  execute_process(COMMAND ${SOURCE_DIR}/scripts/wine-prefix.sh stop ${prefix})
  file(REMOVE_RECURSE ${prefix})
  execute_process(COMMAND ${SOURCE_DIR}/scripts/wine-prefix.sh start ${prefix}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${prefix} WINEDEBUG=-all
                        WINEDLLOVERRIDES=mscoree,mshtml= wine cmd /c run-tests.cmd ${arguments}
                WORKING_DIRECTORY ${bundle} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
execute_process(COMMAND ${SOURCE_DIR}/scripts/wine-prefix.sh stop ${prefix})
string(REPLACE "\r" "" out "${out}")

set(failures "")
if(NOT out MATCHES "\n([0-9]+) passed, ([0-9]+) failed, ([0-9]+) skipped\n")
  message(FATAL_ERROR "the runner printed no summary (exit code ${status}):\n${out}\n${err}")
endif()
set(passed ${CMAKE_MATCH_1})
set(failed ${CMAKE_MATCH_2})
set(skipped ${CMAKE_MATCH_3})
set(xml_file ${bundle}/kxtests-results.xml)
if(NOT EXISTS ${xml_file})
  message(FATAL_ERROR "the runner wrote no kxtests-results.xml beside itself:\n${out}")
endif()
file(READ ${xml_file} xml)
string(REGEX MATCHALL "<testcase " cases "${xml}")
string(REGEX MATCHALL "<failure " failure_elements "${xml}")
string(REGEX MATCHALL "<skipped " skipped_elements "${xml}")
list(LENGTH cases case_count)
list(LENGTH failure_elements failure_count)
list(LENGTH skipped_elements skipped_count)
math(EXPR counted "${passed} + ${failed} + ${skipped}")
if(NOT case_count EQUAL counted OR NOT failure_count EQUAL failed OR NOT skipped_count EQUAL skipped)
  list(APPEND failures "the XML holds ${case_count} cases, ${failure_count} failures and ${skipped_count} "
                       "skips; the summary says ${passed} passed, ${failed} failed, ${skipped} skipped")
endif()
# The root element carries the same totals, for readers that show them alone.
set(root_totals "<testsuites name=\"kxagent\" tests=\"${counted}\" failures=\"${failed}\" errors=\"0\" skipped=\"${skipped}\" time=\"")
string(FIND "${xml}" "${root_totals}" at)
if(at EQUAL -1)
  list(APPEND failures "the XML's <testsuites> does not carry the totals: ${root_totals}...")
endif()

if(MODE STREQUAL "whole" OR MODE STREQUAL "x86")
  if(NOT status EQUAL 0 OR NOT failed EQUAL 0 OR passed EQUAL 0)
    list(APPEND failures "the whole bundle gave exit code ${status}, ${passed} passed and ${failed} failed")
  endif()
  # Wine's prefix is elevated and has no launcher: only the cases disabled in
  # their source may be skipped there.
  string(REGEX MATCHALL "\nSKIP [^\n]*" skip_lines "${out}")
  foreach(line IN LISTS skip_lines)
    if(NOT line MATCHES ": disabled in its source")
      list(APPEND failures "a case was skipped under Wine:${line}")
    endif()
  endforeach()
else()
  # Each of these reads back the command of a packet it made.
  foreach(name packet_boundary_test.PacketExportsTest.NewPacketAndCommand
               packet_boundary_test.PacketExportsTest.NullPacketsAreHarmless)
    string(REGEX REPLACE "^(.*)\\.([^.]+)$" "classname=\"\\1\" name=\"\\2\"" in_xml "${name}")
    string(FIND "${out}" "\n  failed: ${name}\n" in_summary)
    string(REGEX MATCH "<testcase ${in_xml} time=\"[0-9.]+\">\n      <failure " failed_in_xml "${xml}")
    if(in_summary EQUAL -1 OR NOT failed_in_xml)
      list(APPEND failures "the broken DLL's run does not name ${name} as failed in its summary and XML")
    endif()
  endforeach()
  if(NOT status EQUAL 1)
    list(APPEND failures "the broken DLL's run gave exit code ${status}, not 1")
  endif()
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "the test bundle (${MODE}):\n  ${text}\nits output:\n${out}")
endif()
message(STATUS "the ${MODE} bundle under Wine: ${passed} passed, ${failed} failed, ${skipped} skipped")
file(REMOVE_RECURSE ${WORK})
