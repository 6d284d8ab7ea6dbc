# What every build does for a release: one version, taken from
# project(VERSION) alone, in a generated header and in each shipped binary's
# version resource; debug information kept apart from the shipped binaries;
# and outputs that do not depend on the folder they were built in.

include(GNUInstallDirs)

# The copyright line of the resources is LICENSE's own.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE KX_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)

# kxagent.h includes kxagent_version.h, which the build writes here; every
# target that includes kxagent.h finds it on this path.
set(KX_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)
configure_file(${PROJECT_SOURCE_DIR}/cmake/kxagent_version.h.in
               ${KX_GENERATED_INCLUDE_DIR}/kxagent_version.h @ONLY)
include_directories(${KX_GENERATED_INCLUDE_DIR})

# Where the DLLs, their import libraries and their debug files go in the
# package: x64 ones into bin/ and lib/, where every release has had them;
# x86 ones into the same folders' x86/ subfolders, as SDKs that ship both
# architectures commonly lay them out. The package's CMake files pick the
# consumer's (kxagentConfig.cmake).
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(KX_ARCH_BINDIR ${CMAKE_INSTALL_BINDIR}/x86)
  set(KX_ARCH_LIBDIR ${CMAKE_INSTALL_LIBDIR}/x86)
else()
  set(KX_ARCH_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(KX_ARCH_LIBDIR ${CMAKE_INSTALL_LIBDIR})
endif()

# Whatever install() names no component of its own goes into the package;
# the debug files go into "symbols", an archive of their own.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME kxagent)

if(WIN32)
  enable_language(RC)
  # No build path and no link time in any output: two builds of one commit
  # from two folders give the same bytes. Both trees map to ".", so that the
  # compilation folder (the build tree) joined with a source's name
  # ("./src/...") names the source relative to the source tree's root, where
  # a debugger or addr2line finds it.
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
                      "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=.>")
  add_link_options(-Wl,--no-insert-timestamp)
endif()

# The export tables of lld start at ordinal 0; export_ordinal_base.py starts
# them at the lowest ordinal.
find_program(KX_PYTHON NAMES python3 REQUIRED)

# kx_release_binary(<target> <description>): gives a shipped binary its
# version resource, and moves its debug information and symbols into
# <binary>.debug beside it, which the stripped binary names in its
# .gnu_debuglink section (debuggers find it there). lld writes the CodeView
# of the same code into <name>.pdb beside it, which the binary's debug
# directory names by file name alone, with the PDB's GUID and age; the
# source files in the PDB are named relative to the source tree's root. The
# debug file and the PDB are installed as the "symbols" component. A DLL's
# export table starts at its lowest ordinal (export_ordinal_base.py).
function(kx_release_binary target description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(KX_RC_FILE_NAME ${target}.dll)
    set(KX_RC_FILE_TYPE 0x2L)
  else()
    set(KX_RC_FILE_NAME ${target}.exe)
    set(KX_RC_FILE_TYPE 0x1L)
  endif()
  set(KX_RC_DESCRIPTION "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # The link runs in the build tree's root; a path relative to it keeps the
  # build's folder out of the PDB.
  set(pdb ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${target}.pdb)
  file(RELATIVE_PATH pdb_in_tree ${CMAKE_BINARY_DIR} ${pdb})
  target_link_options(${target} PRIVATE "LINKER:--pdb=${pdb_in_tree}"
                      "LINKER:--Xlink=-pdbaltpath:%_PDB%" "LINKER:--Xlink=-pdbsourcepath:.")
  set(binary $<TARGET_FILE:${target}>)
  if(type STREQUAL "SHARED_LIBRARY")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${KX_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/export_ordinal_base.py ${binary}
      VERBATIM)
  endif()
  # objcopy stamps the PE header with the time of the copy unless
  # SOURCE_DATE_EPOCH names one: 0, as the linker leaves it.
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug ${binary} ${binary}.debug
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${binary}.debug ${binary}
    VERBATIM)
  # The x86 package ships the DLLs alone; the x86 tools run in the x86 tests
  # only.
  if(NOT KX_WINDOWS_X86 OR type STREQUAL "SHARED_LIBRARY")
    install(FILES ${binary}.debug ${pdb} DESTINATION ${KX_ARCH_BINDIR} COMPONENT symbols)
  endif()
endfunction()
