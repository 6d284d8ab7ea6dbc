# Settings shared by every target of the project.

# The Windows system libraries the project's Win32 code calls into; every
# Windows target may use any of them (an unused one adds no import).
set(KX_WIN32_SYSTEM_LIBRARIES kernel32 user32 advapi32 shell32 shlwapi ole32)

# kx_target_defaults(<target>): warnings as errors on every compiler, and for
# Windows the header settings every Win32 translation unit of the project
# expects and the system libraries.
function(kx_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wpedantic -Werror)
  if(WIN32)
    target_compile_definitions(${target} PRIVATE
      UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
    target_link_libraries(${target} PRIVATE ${KX_WIN32_SYSTEM_LIBRARIES})
  endif()
endfunction()

# kx_portable_library(<name> <sources>...): a library of the portable core,
# with no Windows header, built natively and for Windows alike.
function(kx_portable_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  kx_target_defaults(${name})
endfunction()

# kx_win32_library(<name> <sources>...): a library of the Win32 layers, built
# for Windows only.
function(kx_win32_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  kx_target_defaults(${name})
endfunction()

# kx_dll_exports(<dll> <def file>): the DLL's exports come from the .def
# beside its sources alone. The linker is given a copy in the build tree's
# root, where the link runs, by its bare name: lld writes its command line
# into the PDB, which must name no folder of the build or of the sources,
# wherever the build tree lies.
function(kx_dll_exports target def)
  set(copy ${CMAKE_BINARY_DIR}/${def})
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${def} ${copy} COPYONLY)
  target_link_options(${target} PRIVATE ${def})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${copy})
endfunction()
