# Runs one fuzz target for $KX_FUZZ_SECONDS (default 30) from a copy of its
# committed corpus, so that the run never modifies the source tree.
#   cmake -DFUZZER=<exe> -DCORPUS=<committed dir> -DWORK=<build dir> -P run_fuzzer.cmake
set(seconds 30)
if(DEFINED ENV{KX_FUZZ_SECONDS} AND NOT "$ENV{KX_FUZZ_SECONDS}" STREQUAL "")
  set(seconds $ENV{KX_FUZZ_SECONDS})
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB seeds ${CORPUS}/*)
file(COPY ${seeds} DESTINATION ${WORK})
execute_process(
  COMMAND ${FUZZER} -max_total_time=${seconds} -timeout=10 -rss_limit_mb=4096
          -print_final_stats=1 ${WORK}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed: ${result}")
endif()
