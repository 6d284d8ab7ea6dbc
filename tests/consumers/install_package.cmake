# Lays the package out as integrators get it, from scratch: `cmake --install`
# into PREFIX, and the release archives with their SHA256SUMS packed into
# DIST as a release packs them (cmake/pack_release.cmake).
#   cmake -DBUILD=<build tree> -DPREFIX=<folder> -DDIST=<folder> -DSOURCE_DIR=<source tree>
#         -P install_package.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX} ${DIST})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -DBUILD=${BUILD} -DDIST=${DIST}
                        -P ${SOURCE_DIR}/cmake/pack_release.cmake
                COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "installed into ${PREFIX}, archives in ${DIST}")
