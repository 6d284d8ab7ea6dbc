# Checks of the tree's structure that the configure step makes.

# kx_static_links(<target> <out>): the libraries the target links, directly
# or through the static libraries it links, the target itself first. A DLL
# is not followed: it is linked through its import library, and what it
# links stays inside it.
function(kx_static_links target out)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      continue()
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${current} ${property})
      foreach(link IN LISTS links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(TARGET "${link}")
          list(APPEND pending ${link})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# kx_require_no_layer_links(<target>): stops the configure step when the
# target links a static library built from src/. The portable text codec
# (kx_text) is a leaf that needs nothing else of src/, and may be linked.
function(kx_require_no_layer_links target)
  set(layers "${PROJECT_SOURCE_DIR}/src")
  kx_static_links(${target} linked)
  foreach(current IN LISTS linked)
    get_target_property(type ${current} TYPE)
    get_target_property(folder ${current} SOURCE_DIR)
    cmake_path(IS_PREFIX layers "${folder}" NORMALIZE inside)
    if(NOT current STREQUAL target AND NOT current STREQUAL "kx_text" AND inside
       AND NOT type STREQUAL "SHARED_LIBRARY")
      message(FATAL_ERROR "${target} links ${current}, a layer of src/; it must use the DLLs' "
                          "public API alone")
    endif()
  endforeach()
endfunction()

# kx_require_no_link(<target> <library>): stops the configure step when the
# target links the library, directly or through the static libraries it
# links.
function(kx_require_no_link target library)
  kx_static_links(${target} linked)
  if(library IN_LIST linked)
    message(FATAL_ERROR "${target} links ${library}, which it does not use")
  endif()
endfunction()
