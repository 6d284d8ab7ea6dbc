# Lays the package out as integrators get it, from scratch: `cmake --install`
# of the build tree and of the x86 build tree (X86_BUILD, when the package
# ships one) into PREFIX, and the release archives with their SHA256SUMS
# packed into DIST as a release packs them (cmake/pack_release.cmake).
#   cmake -DBUILD=<build tree> [-DX86_BUILD=<x86 build tree>] -DPREFIX=<folder> -DDIST=<folder>
#         -DSOURCE_DIR=<source tree> -P install_package.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX} ${DIST})
foreach(tree ${BUILD} ${X86_BUILD})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${tree} --prefix ${PREFIX}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DBUILD=${BUILD} -DDIST=${DIST}
                        -P ${SOURCE_DIR}/cmake/pack_release.cmake
                COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "installed into ${PREFIX}, archives in ${DIST}")
