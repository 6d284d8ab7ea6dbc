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

# kx_release_binary(<target> <description>): gives a shipped binary its
# version resource, and moves its debug information and symbols into
# <binary>.debug beside it, which the stripped binary names in its
# .gnu_debuglink section (debuggers find it there). The debug file is
# installed as the "symbols" component.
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
  set(binary $<TARGET_FILE:${target}>)
  # objcopy stamps the PE header with the time of the copy unless
  # SOURCE_DATE_EPOCH names one: 0, as the linker leaves it.
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug ${binary} ${binary}.debug
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${binary}.debug ${binary}
    VERBATIM)
  install(FILES ${binary}.debug DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT symbols)
endfunction()
