# cmake -DOBJDUMP=... -DMODULE=file.gau -P check_module_exports.cmake
#
# A shipped gauge module exports exactly Linkage and ImportTable, undecorated,
# and imports from Windows system DLLs only.
cmake_minimum_required(VERSION 3.25)
set(system_dlls
  KERNEL32.dll USER32.dll GDI32.dll ADVAPI32.dll msvcrt.dll WINMM.dll ole32.dll OLEAUT32.dll
  dsound.dll COMDLG32.dll SHLWAPI.dll SHELL32.dll)
string(TOLOWER "${system_dlls}" system_dlls)

execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot read the tables of ${MODULE}: ${errors}")
endif()

# Square brackets would confuse CMake's lists: name them < and > first.
string(REPLACE "[" "<" dump "${dump}")
string(REPLACE "]" ">" dump "${dump}")
string(REGEX MATCH "<Ordinal/Name Pointer> Table[^\n]*\n(([ \t]+<[ 0-9]+>[^\n]*\n)*)" _ "${dump}")
string(REGEX MATCHALL ">[ \t]+[^ \t\n]+" export_lines "${CMAKE_MATCH_1}")
set(exports)
foreach(line IN LISTS export_lines)
  string(REGEX REPLACE "^>[ \t]+" "" name "${line}")
  list(APPEND exports ${name})
endforeach()
list(SORT exports)
if(NOT exports STREQUAL "ImportTable;Linkage")
  # The module's path goes on a line of its own: CMake wraps long messages,
  # and the check's words must stay on one line whatever the path's length.
  message(FATAL_ERROR "${MODULE}\nexports [${exports}], expected exactly ImportTable and Linkage")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" import_lines "${dump}")
set(imports)
foreach(line IN LISTS import_lines)
  string(REGEX REPLACE "DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" lower)
  list(APPEND imports ${dll})
  if(NOT lower IN_LIST system_dlls)
    message(FATAL_ERROR "${MODULE} imports ${dll}, which is not a Windows system DLL")
  endif()
endforeach()
message(STATUS "${MODULE}: exports ${exports}; imports ${imports}")
