# The licences of what every shipped program links in statically (see
# cmake/clang-mingw-w64-x86_64.cmake): the GCC runtime and libstdc++, whose
# licence is GCC's GPL 3 with the GCC Runtime Library Exception, and the
# MinGW-w64 runtime with winpthreads. Their texts are taken from the Debian
# packages the binaries are built with, so that they are those of the very
# libraries linked in.
set(KX_RUNTIME_LICENSES
    "gcc-runtime.txt=/usr/share/doc/gcc-mingw-w64-base/copyright"
    "GPL-3.txt=/usr/share/common-licenses/GPL-3"
    "mingw-w64.txt=/usr/share/doc/mingw-w64-x86-64-dev/copyright")

# kx_install_licenses(<destination> <name=file>... [COMPONENT <c> [EXCLUDE_FROM_ALL]]):
# installs each file under its name into <destination>.
function(kx_install_licenses destination)
  cmake_parse_arguments(arg "EXCLUDE_FROM_ALL" "COMPONENT" "" ${ARGN})
  set(install_options "")
  if(arg_COMPONENT)
    list(APPEND install_options COMPONENT ${arg_COMPONENT})
  endif()
  if(arg_EXCLUDE_FROM_ALL)
    list(APPEND install_options EXCLUDE_FROM_ALL)
  endif()
  foreach(entry IN LISTS arg_UNPARSED_ARGUMENTS)
    string(REGEX MATCH "^([^=]+)=(.+)$" _ "${entry}")
    if(NOT EXISTS "${CMAKE_MATCH_2}")
      message(FATAL_ERROR "the licence text ${CMAKE_MATCH_2} is missing: install the package "
                          "that holds it (scripts/common.sh lists them)")
    endif()
    install(FILES ${CMAKE_MATCH_2} DESTINATION ${destination} RENAME ${CMAKE_MATCH_1}
            ${install_options})
  endforeach()
endfunction()
