# Lays the package out as integrators get it, from scratch: `cmake --install`
# into PREFIX and both archives packed by cpack into DIST.
#   cmake -DBUILD=<build tree> -DPREFIX=<folder> -DDIST=<folder> -DCPACK=<cpack>
#         -P install_package.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX} ${DIST})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CPACK} --config ${BUILD}/CPackConfig.cmake -B ${DIST}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "installed into ${PREFIX}, archives in ${DIST}")
