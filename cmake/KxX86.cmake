# The x86 DLLs that the x64 build ships beside its own (preset windows-x86,
# tree build/windows-x86): with KX_WITH_X86 on, the target kxagent_x86
# configures that tree with this build's KX_LAUNCHER_INI_SECTION and builds
# it, and the
# package archives (KxInstall.cmake) and the NuGet package
# (bindings/csharp) take its DLLs, import libraries and debug files.
option(KX_WITH_X86 "Ship the x86 DLLs of build/windows-x86 beside the x64 ones" OFF)
if(KX_WITH_X86)
  set(KX_X86_BUILD_DIR ${PROJECT_SOURCE_DIR}/build/windows-x86)
  add_custom_target(kxagent_x86 ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBUILD=${KX_X86_BUILD_DIR}
            -DINI_SECTION=${KX_LAUNCHER_INI_SECTION} -P ${PROJECT_SOURCE_DIR}/cmake/build_x86.cmake
    BYPRODUCTS ${KX_X86_BUILD_DIR}/bin/kxagent.dll ${KX_X86_BUILD_DIR}/bin/kxlink.dll
    COMMENT "kxagent.dll and kxlink.dll for x86 (build/windows-x86)"
    USES_TERMINAL VERBATIM)
endif()
