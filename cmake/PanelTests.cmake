# add_panel_script_test(NAME SCRIPT)
#
# Runs a panel script with panel-host against the modules of this build; the
# test fails when a check in the script fails or an error stops it. The same
# script files run in the Linux build and against the shipped modules.
function(add_panel_script_test name script)
  get_filename_component(script ${script} ABSOLUTE)
  add_test(NAME ${name}
           COMMAND $<TARGET_FILE:panel-host> --module-path ${GAUGE_MODULE_DIR} ${script})
endfunction()

# add_panel_script_tests(PREFIX script...): one test per script, named
# PREFIX.<script name>.
function(add_panel_script_tests prefix)
  foreach(script IN LISTS ARGN)
    get_filename_component(stem ${script} NAME_WE)
    add_panel_script_test(${prefix}.${stem} ${script})
  endforeach()
endfunction()
