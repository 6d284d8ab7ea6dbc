# kx_write_every_export(<source> <kxagent.def> <kxlink.def> <agent count> <link count>):
# writes a C (and C++) program that takes the address of every function
# that the .def files export, kxagent.dll's through the header's pointer
# type of each (Kx<Name>Fn), and sets the two variables to the number of
# distinct functions each DLL exports, which the program's import table
# then holds.

# The function names a .def exports, without the aliases of a second
# ordinal (Alias = Function @n).
function(kx_def_functions def variable)
  file(STRINGS ${def} lines REGEX "^  [A-Za-z]")
  set(names "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "=")
      string(REGEX MATCH "^  ([A-Za-z0-9_]+)" name "${line}")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${variable} ${names} PARENT_SCOPE)
endfunction()

function(kx_write_every_export source agent_def link_def agent_count link_count)
  kx_def_functions(${agent_def} agent)
  kx_def_functions(${link_def} link)
  list(LENGTH agent agents)
  list(LENGTH link links)
  math(EXPR total "${agents} + ${links}")
  set(bind "")
  foreach(name IN LISTS agent)
    string(APPEND bind "  {\n    Kx${name}Fn typed = ${name};\n    bound[at++] = (KxAnyFunction)typed;\n  }\n")
  endforeach()
  foreach(name IN LISTS link)
    string(APPEND bind "  bound[at++] = (KxAnyFunction)${name};\n")
  endforeach()
  file(CONFIGURE OUTPUT ${source} CONTENT [[
/* Written by tests/x86/every_export.cmake from kxagent.def and kxlink.def:
 * every exported function, taken as a program binds it. */
#include <kxagent.h>
#include <kxlink.h>
#ifdef __cplusplus
#include <kxlink.hpp>
#endif

typedef void (*KxAnyFunction)(void);
static KxAnyFunction bound[@total@];

static void BindEveryExport(void) {
  int at = 0;
@bind@}

#ifdef KX_MSVC_ENTRY
int KxEntry(void) {
#else
int main(void) {
#endif
  BindEveryExport();
  return bound[0] == 0;
}
]] @ONLY)
  set(${agent_count} ${agents} PARENT_SCOPE)
  set(${link_count} ${links} PARENT_SCOPE)
endfunction()
