# `cmake --install` lays out a package that find_package(kxagent) finds: the
# two DLLs (kxagent::kxagent, the game's; kxagent::kxlink, any agent's), their
# import libraries for MinGW and MSVC, the headers, the tools and the
# documents; the debug files go into the "symbols" component. `cpack` packs
# these two components into one archive each, and the test bundle's
# component "tests" into a third. The x64 build lays out the whole package;
# an x86 build installs only its own DLLs, import libraries, debug files and
# targets file (kxagentTargetsX86.cmake), which the x64 build's package takes
# in (CPACK_INSTALL_CMAKE_PROJECTS below, install_package.cmake).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
set(KX_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kxagent)
install(TARGETS kxagent kxlink EXPORT kxagentTargets
        RUNTIME DESTINATION ${KX_ARCH_BINDIR}
        ARCHIVE DESTINATION ${KX_ARCH_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# Each architecture's targets file has a name that the other's glob of its
# per-configuration files (kxagentTargets-*.cmake) does not match.
if(KX_WINDOWS_X86)
  set(kx_targets_file kxagentTargetsX86.cmake)
else()
  set(kx_targets_file kxagentTargets.cmake)
endif()
install(EXPORT kxagentTargets NAMESPACE kxagent:: DESTINATION ${KX_PACKAGE_DIR} FILE ${kx_targets_file})

# The MSVC import libraries. x64: each made from the same .def as its DLL.
# x86: the linker's own import library in the archive format of MSVC's
# tools; on x86 it holds the stdcall names that the headers' declarations
# compile to (_KxLinkOpen@20), which an import library made from the .def's
# undecorated names would lack.
if(KX_WINDOWS_X86)
  find_program(KX_LLVM_LIB NAMES llvm-lib-14 llvm-lib REQUIRED)
else()
  find_program(KX_LLVM_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool REQUIRED)
endif()
foreach(dll kxagent kxlink)
  set(msvc_implib ${PROJECT_BINARY_DIR}/lib/${dll}.lib)
  if(KX_WINDOWS_X86)
    add_custom_command(OUTPUT ${msvc_implib}
      COMMAND ${KX_LLVM_LIB} /out:${msvc_implib} $<TARGET_LINKER_FILE:${dll}>
      DEPENDS ${dll}
      COMMENT "MSVC import library ${dll}.lib")
  else()
    get_target_property(def_dir ${dll} SOURCE_DIR)
    add_custom_command(OUTPUT ${msvc_implib}
      COMMAND ${KX_LLVM_DLLTOOL} -m i386:x86-64 -d ${def_dir}/${dll}.def -l ${msvc_implib}
      DEPENDS ${def_dir}/${dll}.def
      COMMENT "MSVC import library ${dll}.lib")
  endif()
  add_custom_target(${dll}_msvc_implib ALL DEPENDS ${msvc_implib})
  install(FILES ${msvc_implib} DESTINATION ${KX_ARCH_LIBDIR})
endforeach()
if(KX_WINDOWS_X86)
  return()
endif()

install(FILES ${PROJECT_SOURCE_DIR}/include/kxagent.h ${PROJECT_SOURCE_DIR}/include/kxlink.h
              ${PROJECT_SOURCE_DIR}/include/kxlink.hpp ${KX_GENERATED_INCLUDE_DIR}/kxagent_version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/src/kxagent/kxagent.def ${PROJECT_SOURCE_DIR}/src/kxlink/kxlink.def
        DESTINATION ${CMAKE_INSTALL_LIBDIR})
# One configuration file and one version file for both architectures: the
# configuration file includes the consumer's targets file.
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kxagentConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kxagentConfig.cmake INSTALL_DESTINATION ${KX_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kxagentConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/kxagentConfig.cmake ${PROJECT_BINARY_DIR}/kxagentConfigVersion.cmake
        DESTINATION ${KX_PACKAGE_DIR})

# kx_package_doc_copy(<source> <copy> <variable>): the package's copy of a
# document, without what only the source tree holds (see
# filter_package_doc.py), made at build time; appends the copy to the list
# <variable>.
function(kx_package_doc_copy source copy variable)
  add_custom_command(OUTPUT ${copy}
    COMMAND ${KX_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/filter_package_doc.py ${source} ${copy}
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/filter_package_doc.py
    COMMENT "package copy of ${source}")
  set(${variable} ${${variable}} ${copy} PARENT_SCOPE)
endfunction()

# What an integrator reads and copies: the package's own README at its root,
# the documents meant for integrators and the changelog as copies, the example
# game's and the example IM client's sources with projects that build them
# against the package, the toolchain file those projects are configured with
# from Linux, and the C# binding.
install(FILES ${PROJECT_SOURCE_DIR}/package/README.md DESTINATION .)
set(KX_PACKAGE_DOCS calling compatibility csharp debugging inspect-json kxlink message-path node
                     security tools wire)
set(package_docs "")
foreach(doc IN LISTS KX_PACKAGE_DOCS)
  kx_package_doc_copy(${PROJECT_SOURCE_DIR}/docs/${doc}.md ${PROJECT_BINARY_DIR}/package-docs/${doc}.md
                      package_docs)
endforeach()
set(package_changelog "")
kx_package_doc_copy(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_BINARY_DIR}/package-docs/CHANGELOG.md
                    package_changelog)
add_custom_target(kxagent_package_docs ALL DEPENDS ${package_docs} ${package_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${package_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${package_docs} ${PROJECT_SOURCE_DIR}/docs/inspect-json.schema.json
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${PROJECT_SOURCE_DIR}/examples/game/main.cpp
              ${PROJECT_SOURCE_DIR}/package/examples/game/CMakeLists.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/game)
install(FILES ${PROJECT_SOURCE_DIR}/examples/im_client/main.c
              ${PROJECT_SOURCE_DIR}/package/examples/im_client/CMakeLists.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/im_client)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
              ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-i686.cmake
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kxagent/cmake)
install(FILES ${PROJECT_SOURCE_DIR}/bindings/csharp/KxAgent.cs
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kxagent/csharp)
# The licences of the runtime linked into every binary, with a page that
# says which is which.
include(${PROJECT_SOURCE_DIR}/cmake/KxLicenses.cmake)
kx_install_licenses(${CMAKE_INSTALL_DOCDIR}/licenses ${KX_RUNTIME_LICENSES})
install(FILES ${PROJECT_SOURCE_DIR}/package/licenses/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/licenses)

# The package and its symbols archive unpack into one folder named like the
# archive, so that the symbols land beside the binaries; the test bundle is
# packed by a configuration of its own (CPackTestsConfig.cmake), since its
# files lie in a folder of their own already. pack_release.cmake packs all
# three.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
# With the x86 build, each archive holds its files as well (bin/x86/,
# lib/x86/ and the x86 targets file).
if(KX_WITH_X86)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/"
                                   "${KX_X86_BUILD_DIR};${PROJECT_NAME};ALL;/")
endif()
set(CPACK_COMPONENTS_ALL kxagent symbols)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_ARCHIVE_KXAGENT_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})
set(CPACK_ARCHIVE_SYMBOLS_FILE_NAME ${CPACK_PACKAGE_FILE_NAME}-symbols)
# The test bundle (tests/bundle): packed, never installed with the package.
set(CPACK_ARCHIVE_TESTS_FILE_NAME ${CPACK_PACKAGE_FILE_NAME}-tests)
include(CPack)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/CPackTestsConfig.cmake CONTENT
"# The test bundle's archive: the package's configuration for its one component.
include(\"${PROJECT_BINARY_DIR}/CPackConfig.cmake\")
set(CPACK_COMPONENTS_ALL tests)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
")
