# Checks the package as integrators get it: the installed tree (PREFIX) and
# both archives (in DIST, unpacked into one folder as an integrator would:
# both hold the one top folder kxagent-<version>-win64) hold every file they
# should; the test bundle's archive holds its README and licences in its own
# top folder; SHA256SUMS beside the archives holds their sums; the archived
# binaries are stripped, name their debug files, carry the version resource
# and no link time; no installed or archived file, the debug files and PDBs
# included, holds a path of the build; the installed tools state the
# version.
#   cmake -DPREFIX=<installed package> -DDIST=<archives> -DSOURCE_DIR=<source>
#         -DBINARY_DIR=<build tree> -DVERSION=<x.y.z> -DOBJDUMP=<objdump>
#         -DWINDRES=<windres> -DWINE_RUN=<wine-run.sh> -DWINEPREFIX=<prefix>
#         -DGREP=<grep>
#         -P check_package.cmake
cmake_minimum_required(VERSION 3.25)
set(failures "")
macro(fail text)
  list(APPEND failures "${text}")
endmacro()

set(binaries bin/kxagent.dll bin/kxlink.dll bin/kxpeer.exe bin/kxinspect.exe)
set(symbol_files bin/kxagent.dll.debug bin/kxlink.dll.debug bin/kxpeer.exe.debug
                 bin/kxinspect.exe.debug bin/kxagent.pdb bin/kxlink.pdb bin/kxpeer.pdb
                 bin/kxinspect.pdb)
# With the x86 build (X86 on), its DLLs, import libraries, symbols and
# targets file, beside the x64 ones.
if(X86)
  list(APPEND binaries bin/x86/kxagent.dll bin/x86/kxlink.dll)
  list(APPEND symbol_files bin/x86/kxagent.dll.debug bin/x86/kxlink.dll.debug bin/x86/kxagent.pdb
              bin/x86/kxlink.pdb)
  set(x86_files lib/x86/libkxagent.dll.a lib/x86/kxagent.lib lib/x86/libkxlink.dll.a
                lib/x86/kxlink.lib lib/cmake/kxagent/kxagentTargetsX86.cmake)
endif()
set(package_files ${binaries} ${x86_files}
    lib/libkxagent.dll.a lib/kxagent.lib lib/kxagent.def
    lib/libkxlink.dll.a lib/kxlink.lib lib/kxlink.def
    include/kxagent.h include/kxlink.h include/kxlink.hpp include/kxagent_version.h
    lib/cmake/kxagent/kxagentConfig.cmake lib/cmake/kxagent/kxagentConfigVersion.cmake
    lib/cmake/kxagent/kxagentTargets.cmake
    README.md share/doc/kxagent/LICENSE share/doc/kxagent/CHANGELOG.md
    share/doc/kxagent/examples/game/main.cpp share/doc/kxagent/examples/game/CMakeLists.txt
    share/doc/kxagent/examples/im_client/main.c share/doc/kxagent/examples/im_client/CMakeLists.txt
    share/kxagent/cmake/mingw-w64-x86_64.cmake share/kxagent/cmake/mingw-w64-i686.cmake
    share/kxagent/csharp/KxAgent.cs)
set(licenses gcc-runtime.txt GPL-3.txt mingw-w64.txt)
foreach(license README.md ${licenses})
  list(APPEND package_files share/doc/kxagent/licenses/${license})
endforeach()
set(docs calling.md compatibility.md csharp.md debugging.md inspect-json.md inspect-json.schema.json
    kxlink.md message-path.md node.md security.md tools.md wire.md)
list(TRANSFORM docs PREPEND share/doc/kxagent/docs/)
list(APPEND package_files ${docs})

# ---- which files where ----
set(top kxagent-${VERSION}-win64)
set(package_zip ${DIST}/${top}.zip)
set(symbols_zip ${DIST}/${top}-symbols.zip)
set(tests_zip ${DIST}/${top}-tests.zip)
set(unpacked_root ${DIST}/unpacked)
set(unpacked ${unpacked_root}/${top})
file(REMOVE_RECURSE ${unpacked_root})
file(MAKE_DIRECTORY ${unpacked_root})
foreach(zip ${package_zip} ${symbols_zip})
  if(EXISTS ${zip})
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${unpacked_root})
  else()
    fail("there is no ${zip}")
  endif()
endforeach()
foreach(root ${PREFIX} ${unpacked})
  foreach(file IN LISTS package_files symbol_files)
    if(NOT EXISTS ${root}/${file})
      fail("${root} lacks ${file}")
    endif()
  endforeach()
endforeach()
# archive_files(<zip> <top> <variable>): the files (not folders) the archive
# holds, named within its top folder <top>; one outside it fails.
function(archive_files zip top variable)
  set(listing "")
  if(EXISTS ${zip})
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip} OUTPUT_VARIABLE listing)
  endif()
  string(REGEX REPLACE "\n$" "" listing "${listing}")
  string(REPLACE "\n" ";" listing "${listing}")
  list(FILTER listing EXCLUDE REGEX "/$")
  set(inside "")
  foreach(entry IN LISTS listing)
    string(FIND "${entry}" "${top}/" at)
    if(at EQUAL 0)
      string(LENGTH "${top}/" length)
      string(SUBSTRING "${entry}" ${length} -1 entry)
      list(APPEND inside ${entry})
    else()
      fail("${zip} holds ${entry} outside its top folder ${top}")
    endif()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
  set(${variable} "${inside}" PARENT_SCOPE)
endfunction()
archive_files(${package_zip} ${top} in_package)
archive_files(${symbols_zip} ${top} in_symbols)
archive_files(${tests_zip} kxagent-${VERSION}-tests in_tests)
set(bundle_files README.md run-tests.cmd kxtestrun.exe tests.txt kxagent.dll kxlink.dll)
foreach(license ${licenses} googletest.txt)
  list(APPEND bundle_files licenses/${license})
endforeach()
foreach(file IN LISTS bundle_files)
  if(NOT file IN_LIST in_tests)
    fail("kxagent-${VERSION}-win64-tests.zip lacks ${file}")
  endif()
endforeach()

# ---- SHA256SUMS beside the archives ----
set(expected_sums "")
foreach(zip ${package_zip} ${symbols_zip} ${tests_zip} ${DIST}/KxAgent.${VERSION}.nupkg
                ${DIST}/kxlink-${VERSION}.tgz)
  get_filename_component(name ${zip} NAME)
  set(sum "")
  if(EXISTS ${zip})
    file(SHA256 ${zip} sum)
  endif()
  string(APPEND expected_sums "${sum}  ${name}\n")
endforeach()
set(sums "")
if(EXISTS ${DIST}/SHA256SUMS)
  file(READ ${DIST}/SHA256SUMS sums)
endif()
if(NOT sums STREQUAL expected_sums)
  fail("SHA256SUMS holds \"${sums}\", not \"${expected_sums}\"")
endif()
foreach(file IN LISTS package_files)
  if(NOT file IN_LIST in_package)
    fail("kxagent-${VERSION}-win64.zip lacks ${file}")
  endif()
endforeach()
foreach(file IN LISTS in_package)
  if(file MATCHES "\\.(debug|pdb)$")
    fail("kxagent-${VERSION}-win64.zip holds the debug file ${file}")
  endif()
endforeach()
list(SORT in_symbols)
list(SORT symbol_files)
if(NOT in_symbols STREQUAL symbol_files)
  fail("kxagent-${VERSION}-win64-symbols.zip holds \"${in_symbols}\", not \"${symbol_files}\"")
endif()

# ---- the archived binaries ----
# The PE header's time stamp, as eight hex digits.
function(pe_time_stamp binary variable)
  file(READ ${binary} pe_offset LIMIT 4 OFFSET 60 HEX)
  string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1" pe_offset "${pe_offset}")
  math(EXPR stamp_offset "${pe_offset} + 8")
  file(READ ${binary} stamp LIMIT 4 OFFSET ${stamp_offset} HEX)
  set(${variable} "${stamp}" PARENT_SCOPE)
endfunction()
file(STRINGS ${SOURCE_DIR}/LICENSE copyright REGEX "^Copyright " LIMIT_COUNT 1)
string(REPLACE "." ", " file_version "${VERSION}")
foreach(binary IN LISTS binaries)
  get_filename_component(name ${binary} NAME)
  get_filename_component(stem ${binary} NAME_WE)
  set(path ${unpacked}/${binary})
  execute_process(COMMAND ${OBJDUMP} -h ${path} OUTPUT_VARIABLE sections)
  if(sections MATCHES " \\.debug_")
    fail("${name} holds .debug_* sections")
  endif()
  if(NOT sections MATCHES " \\.gnu_debuglink ")
    fail("${name} does not name its debug file")
  endif()
  execute_process(COMMAND ${OBJDUMP} -h ${path}.debug OUTPUT_VARIABLE debug_sections)
  if(NOT debug_sections MATCHES " \\.debug_info ")
    fail("${name}.debug holds no .debug_info")
  endif()
  execute_process(COMMAND ${OBJDUMP} -p ${path} OUTPUT_VARIABLE headers)
  if(NOT headers MATCHES "\n[ \t]+symbols stripped\n")
    fail("${name} keeps its symbol table")
  endif()
  if(NOT headers MATCHES "Entry 2 [0-9a-f]*[1-9a-f][0-9a-f]* [0-9a-f]+ Resource Directory \\[\\.rsrc\\]")
    fail("${name} has no resource directory")
  endif()
  pe_time_stamp(${path} stamp)
  if(NOT stamp STREQUAL "00000000")
    fail("${name} carries the link time stamp ${stamp}")
  endif()
  execute_process(COMMAND ${WINDRES} -i ${path} -O rc OUTPUT_VARIABLE resource)
  foreach(expected "FILEVERSION ${file_version}, 0" "PRODUCTVERSION ${file_version}, 0"
                   "VALUE \"FileVersion\", \"${VERSION}\""
                   "VALUE \"ProductVersion\", \"${VERSION}\""
                   "VALUE \"ProductName\", \"kxagent\""
                   "VALUE \"OriginalFilename\", \"${name}\""
                   "VALUE \"LegalCopyright\", \"${copyright}\""
                   "VALUE \"FileDescription\", \"${stem}: ")
    string(FIND "${resource}" "${expected}" at)
    if(at EQUAL -1)
      fail("${name}'s version resource lacks ${expected}")
    endif()
  endforeach()
endforeach()

# ---- no path of the build in any output ----
execute_process(COMMAND ${GREP} -r -l -a -F -e ${SOURCE_DIR} -e ${BINARY_DIR} ${PREFIX}
                        ${unpacked}
                OUTPUT_VARIABLE with_paths)
if(with_paths)
  string(REPLACE "\n" " " with_paths "${with_paths}")
  fail("these files hold a path of the build: ${with_paths}")
endif()

# ---- the installed tools state the version ----
foreach(tool kxpeer kxinspect)
  execute_process(COMMAND ${WINE_RUN} ${WINEPREFIX} ${PREFIX}/bin/${tool}.exe --version
                  OUTPUT_VARIABLE out RESULT_VARIABLE status)
  string(STRIP "${out}" out)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "${tool} ${VERSION}")
    fail("${tool} --version printed \"${out}\" (exit code ${status}), not \"${tool} ${VERSION}\"")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "the package:\n  ${text}")
endif()
message(STATUS "the package holds every file, stripped and versioned binaries, no build path")
