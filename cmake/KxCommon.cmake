# Settings shared by every target of the project.

# kx_target_defaults(<target>): warnings as errors on both compilers and the
# Windows header settings every Win32 translation unit of the project expects.
function(kx_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(WIN32)
    target_compile_definitions(${target} PRIVATE
      UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  endif()
endfunction()

# kx_portable_library(<name> <sources>...): a library of the portable core,
# with no Windows header, built natively and for Windows alike.
function(kx_portable_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  kx_target_defaults(${name})
endfunction()
