# Packs a build's release archives into DIST: the package and its symbols
# (CPackConfig.cmake) and the test bundle (CPackTestsConfig.cmake), copies
# the NuGet and npm packages the build wrote beside them, then writes
# SHA256SUMS of all five, in the form `sha256sum -c` reads.
#   cmake -DBUILD=<build tree> -DDIST=<folder> -P pack_release.cmake
# SOURCE_DATE_EPOCH in the environment sets the archived files' times.
cmake_minimum_required(VERSION 3.25)
get_filename_component(cmake_bin ${CMAKE_COMMAND} DIRECTORY)
find_program(CPACK cpack HINTS ${cmake_bin} NO_DEFAULT_PATH)
if(NOT CPACK)
  set(CPACK cpack)
endif()
foreach(config CPackConfig.cmake CPackTestsConfig.cmake)
  execute_process(COMMAND ${CPACK} --config ${BUILD}/${config} -B ${DIST}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(REMOVE_RECURSE ${DIST}/_CPack_Packages)

include(${BUILD}/CPackConfig.cmake)
set(nuget KxAgent.${CPACK_PACKAGE_VERSION}.nupkg)
file(COPY ${BUILD}/nuget/${nuget} DESTINATION ${DIST})
set(npm kxlink-${CPACK_PACKAGE_VERSION}.tgz)
file(COPY ${BUILD}/npm/${npm} DESTINATION ${DIST})
set(sums "")
foreach(archive ${CPACK_PACKAGE_FILE_NAME}.zip ${CPACK_PACKAGE_FILE_NAME}-symbols.zip
                ${CPACK_PACKAGE_FILE_NAME}-tests.zip ${nuget} ${npm})
  file(SHA256 ${DIST}/${archive} sum)
  string(APPEND sums "${sum}  ${archive}\n")
endforeach()
file(WRITE ${DIST}/SHA256SUMS "${sums}")
