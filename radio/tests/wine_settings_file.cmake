# The settings file written by the real radio.gau under Wine, through the
# real C runtime and shell path functions: a folder of its own holds
# Gauges\Radio.gau and Sound\tune.wav and is the current directory of
# panel-host.exe, which installs and kills the radio. The first run makes
# the file (a line holding a space at install, all 27 lines at kill); the
# second reads a file naming the sound and the folder by their full paths
# and writes them relative to the current directory, byte for byte, with
# CR LF line ends.
#
# cmake -DWINE_RUNNER=... -DWINE_PREFIX=... -DPANEL_HOST=panel-host.exe -DMODULE=radio.gau
#       -DSOUND=click.wav -DWORK=folder -P wine_settings_file.cmake
foreach(variable WINE_RUNNER WINE_PREFIX PANEL_HOST MODULE SOUND WORK)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not given")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/Gauges ${WORK}/Sound)
file(COPY_FILE ${MODULE} ${WORK}/Gauges/Radio.gau)
file(COPY_FILE ${SOUND} ${WORK}/Sound/tune.wav)
set(settings ${WORK}/Gauges/radio.dat)

function(run_radio)
  execute_process(COMMAND ${WINE_RUNNER} ${WINE_PREFIX} ${PANEL_HOST} --module-path ${WORK}/Gauges
                          -e "load Radio; start; stop"
                  WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "panel-host ended with ${result}:\n${output}\n${errors}")
  endif()
  if(EXISTS ${WORK}/Gauges/Radio.txt)
    message(FATAL_ERROR "the temporary settings file Radio.txt was left beside the module")
  endif()
endfunction()

function(expect_settings expected what)
  file(READ ${settings} written HEX)
  string(HEX "${expected}" expected_bytes)
  if(NOT written STREQUAL expected_bytes)
    file(READ ${settings} shown)
    message(FATAL_ERROR "${what}: the settings file holds\n${shown}\nexpected\n${expected}")
  endif()
endfunction()

string(REPEAT "No file assigned.\r\n" 22 unassigned)

# The first install makes the file, the kill writes it whole: nothing is
# assigned, and the dialog's folder, relative, is written as it is.
run_radio()
expect_settings("No file assigned.\r\nNo file assigned.\r\n${unassigned}.\\Sound\\\r\n 80\r\n 20\r\n"
                "after the first install and kill")

# Full paths below the current directory are written relative to it.
string(REPLACE "/" "\\" windows_work "Z:${WORK}")
file(WRITE ${settings}
     "tune.wav\r\n${windows_work}\\Sound\\tune.wav\r\n${unassigned}${windows_work}\\Sound\\\r\n 75\r\n 30\r\n")
run_radio()
expect_settings("tune.wav\r\n.\\Sound\\tune.wav\r\n${unassigned}.\\Sound\\\r\n 75\r\n 30\r\n"
                "after reading full paths")
message(STATUS "radio.dat written as expected")
