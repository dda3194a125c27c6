# add_panel_script_test(NAME SCRIPT)
#
# Runs a panel script with panel-host against the modules of this build; the
# test fails when a check in the script fails or an error stops it. The same
# script files run in the Linux build and, in the Windows build, against the
# shipped .gau files with the Windows panel-host under Wine.
set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(WINE_RUNNER ${PROJECT_SOURCE_DIR}/tests/wine/run-under-wine.sh)

function(add_panel_script_test name script)
  get_filename_component(script ${script} ABSOLUTE)
  if(WIN32)
    add_test(NAME ${name}
             COMMAND ${WINE_RUNNER} ${WINE_PREFIX} $<TARGET_FILE:panel-host> --module-path ${GAUGE_MODULE_DIR}
                     ${script})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  else()
    add_test(NAME ${name}
             COMMAND $<TARGET_FILE:panel-host> --module-path ${GAUGE_MODULE_DIR} ${script})
  endif()
endfunction()

# add_panel_script_tests(PREFIX script...): one test per script, named
# PREFIX.<script name>.
function(add_panel_script_tests prefix)
  foreach(script IN LISTS ARGN)
    get_filename_component(stem ${script} NAME_WE)
    add_panel_script_test(${prefix}.${stem} ${script})
  endforeach()
endfunction()
