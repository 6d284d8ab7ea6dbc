# kxpeer takes part in the desktop's traffic as any program does, through
# kxlink.dll: it imports that DLL, and not kxagent.dll. (The configure step
# checks that it links no library of src/, so no layer is linked in.)
#   cmake -DOBJDUMP=<objdump> -DBINARY=<kxpeer.exe> -P check_kxpeer_imports.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${BINARY} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${BINARY}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
list(TRANSFORM imports REPLACE "DLL Name: " "")
list(TRANSFORM imports TOLOWER)
if(NOT "kxlink.dll" IN_LIST imports OR "kxagent.dll" IN_LIST imports)
  message(FATAL_ERROR "kxpeer.exe imports ${imports}: it must import kxlink.dll, not kxagent.dll")
endif()
message(STATUS "kxpeer.exe imports ${imports}")
