# kx_expect_implib(<imported target> <file name>): fails the configuration
# unless every configuration of the package's target names that import
# library, the one of the consumer's ABI.
function(kx_expect_implib target expected)
  get_target_property(configs ${target} IMPORTED_CONFIGURATIONS)
  foreach(config IN LISTS configs)
    get_target_property(implib ${target} IMPORTED_IMPLIB_${config})
    get_filename_component(implib_name "${implib}" NAME)
    if(NOT implib_name STREQUAL expected)
      message(FATAL_ERROR "${target} (${config}) links ${implib}, not ${expected}")
    endif()
  endforeach()
endfunction()
