# `cmake --install` lays out a package that find_package(kxagent) finds: the
# DLL, its import libraries for MinGW and MSVC, the header, the tools and the
# documents; the debug files go into the "symbols" component. `cpack` packs
# these two components into one archive each, and the test bundle's
# component "tests" into a third.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
set(KX_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kxagent)
install(TARGETS kxagent EXPORT kxagentTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/kxagent.h ${KX_GENERATED_INCLUDE_DIR}/kxagent_version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/src/interface/kxagent.def DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT kxagentTargets NAMESPACE kxagent:: DESTINATION ${KX_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kxagentConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kxagentConfig.cmake INSTALL_DESTINATION ${KX_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kxagentConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kxagentConfig.cmake ${PROJECT_BINARY_DIR}/kxagentConfigVersion.cmake
        DESTINATION ${KX_PACKAGE_DIR})

# The MSVC import library, made from the same .def as the DLL.
find_program(KX_LLVM_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/lib/kxagent.lib
  COMMAND ${KX_LLVM_DLLTOOL} -m i386:x86-64 -d ${PROJECT_SOURCE_DIR}/src/interface/kxagent.def
          -l ${PROJECT_BINARY_DIR}/lib/kxagent.lib
  DEPENDS ${PROJECT_SOURCE_DIR}/src/interface/kxagent.def
  COMMENT "MSVC import library kxagent.lib")
add_custom_target(kxagent_msvc_implib ALL DEPENDS ${PROJECT_BINARY_DIR}/lib/kxagent.lib)
install(FILES ${PROJECT_BINARY_DIR}/lib/kxagent.lib DESTINATION ${CMAKE_INSTALL_LIBDIR})

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL kxagent symbols tests)
set(CPACK_ARCHIVE_KXAGENT_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})
set(CPACK_ARCHIVE_SYMBOLS_FILE_NAME ${CPACK_PACKAGE_FILE_NAME}-symbols)
# The test bundle (tests/bundle): packed, never installed with the package.
set(CPACK_ARCHIVE_TESTS_FILE_NAME ${CPACK_PACKAGE_FILE_NAME}-tests)
include(CPack)
