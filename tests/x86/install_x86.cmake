# Installs the x86 build's part of the package into PREFIX, from scratch.
#   cmake -DBUILD=<build tree> -DPREFIX=<folder> -P install_x86.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
