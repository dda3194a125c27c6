# add_panel_script_test(NAME SCRIPT [TIMEOUT SECONDS])
#
# Runs a panel script with panel-host against the modules of this build; the
# test fails when a check in the script fails or an error stops it, and is
# skipped when the script needs what the build lacks (pictures, in the Windows
# build). The same script files run in the Linux build and, in the Windows
# build, against the shipped .gau files with the Windows panel-host under
# Wine: on the simulated machine it carries when the script uses its
# commands, against the real API otherwise. A script that hangs fails after its timeout (default
# PANEL_SCRIPT_TIMEOUT seconds), not after CTest's default of 1500. Scripts
# find modules in the modules folder and in the test gauges' folder.
set(PANEL_SCRIPT_TIMEOUT 60 CACHE STRING "Seconds a panel script test may take")
set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
# Scripts load the shipped modules and the test gauges by name: both folders.
set(PANEL_MODULE_PATHS --module-path ${GAUGE_MODULE_DIR} --module-path ${TEST_GAUGE_DIR})
set(WINE_RUNNER ${PROJECT_SOURCE_DIR}/tests/wine/run-under-wine.sh)

function(add_panel_script_test name script)
  cmake_parse_arguments(PARSE_ARGV 2 PANEL "" "TIMEOUT" "")
  if(NOT PANEL_TIMEOUT)
    set(PANEL_TIMEOUT ${PANEL_SCRIPT_TIMEOUT})
  endif()
  get_filename_component(script ${script} ABSOLUTE)
  if(WIN32)
    add_test(NAME ${name}
             COMMAND ${WINE_RUNNER} ${WINE_PREFIX} $<TARGET_FILE:panel-host> ${PANEL_MODULE_PATHS}
                     ${script})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
    # Real message boxes and open-file dialogs of Wine processes running at
    # once disturb one another; scripts that answer them take turns.
    if(EXISTS ${script} AND NOT IS_DIRECTORY ${script})
      file(STRINGS ${script} answers REGEX "^[ \t]*answer[ \t]")
      if(answers)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK wine_modal_windows)
      endif()
    endif()
  else()
    add_test(NAME ${name}
             COMMAND $<TARGET_FILE:panel-host> ${PANEL_MODULE_PATHS} ${script})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${PANEL_TIMEOUT} SKIP_RETURN_CODE 77)
endfunction()

# add_panel_script_tests(PREFIX script...): one test per script, named
# PREFIX.<script name>.
function(add_panel_script_tests prefix)
  foreach(script IN LISTS ARGN)
    get_filename_component(stem ${script} NAME_WE)
    add_panel_script_test(${prefix}.${stem} ${script})
  endforeach()
endfunction()

# add_panel_run_test(NAME [TIMEOUT SECONDS] ARGS argument...)
#
# Runs panel-host once with the arguments given (options, several scripts,
# -e text) against the modules of this build, under Wine in the Windows
# build, and prints "panel-host exit status N" after all it printed, so that
# the test's PASS_REGULAR_EXPRESSION checks what was printed, in order, and
# how panel-host ended.
function(add_panel_run_test name)
  cmake_parse_arguments(PARSE_ARGV 1 RUN "" "TIMEOUT" "ARGS")
  if(NOT RUN_TIMEOUT)
    set(RUN_TIMEOUT ${PANEL_SCRIPT_TIMEOUT})
  endif()
  if(WIN32)
    set(host ${WINE_RUNNER} ${WINE_PREFIX} $<TARGET_FILE:panel-host>)
  else()
    set(host $<TARGET_FILE:panel-host>)
  endif()
  add_test(NAME ${name}
           COMMAND sh -c "\"$@\"; echo \"panel-host exit status $?\"" panel-run
                   ${host} ${PANEL_MODULE_PATHS} ${RUN_ARGS})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${RUN_TIMEOUT})
  if(WIN32)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endfunction()
