# `cmake --install` lays out a package that find_package(kxagent) finds: the
# DLL, its import libraries, the header and the tools.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
install(TARGETS kxagent EXPORT kxagentTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/kxagent.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/src/interface/kxagent.def DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT kxagentTargets NAMESPACE kxagent:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kxagent)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kxagentConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kxagentConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kxagent)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kxagentConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kxagentConfig.cmake ${PROJECT_BINARY_DIR}/kxagentConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kxagent)

# An MSVC import library beside the MinGW one, when llvm-dlltool is at hand.
find_program(KX_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14)
if(KX_LLVM_DLLTOOL)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/lib/kxagent.lib
    COMMAND ${KX_LLVM_DLLTOOL} -m i386:x86-64 -d ${PROJECT_SOURCE_DIR}/src/interface/kxagent.def
            -l ${PROJECT_BINARY_DIR}/lib/kxagent.lib
    DEPENDS ${PROJECT_SOURCE_DIR}/src/interface/kxagent.def
    COMMENT "MSVC import library kxagent.lib")
  add_custom_target(kxagent_msvc_implib ALL DEPENDS ${PROJECT_BINARY_DIR}/lib/kxagent.lib)
  install(FILES ${PROJECT_BINARY_DIR}/lib/kxagent.lib DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
