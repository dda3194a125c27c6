# Checks that the README's table of script commands is the one panel-host
# makes from its command table (scripts/update-readme-commands.sh rewrites it).
# -DPANEL_HOST=program -DREADME=file
execute_process(COMMAND ${PANEL_HOST} --commands-markdown OUTPUT_VARIABLE generated RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "panel-host --commands-markdown failed (${status})")
endif()
file(READ ${README} readme)
set(begin "<!-- script commands: made by panel-host --commands-markdown -->\n")
set(end "<!-- end of script commands -->")
string(FIND "${readme}" "${begin}" first)
string(FIND "${readme}" "${end}" last)
if(first EQUAL -1 OR last EQUAL -1)
  message(FATAL_ERROR "${README} has no block of script commands between \"${begin}\" and \"${end}\"")
endif()
string(LENGTH "${begin}" begin_length)
math(EXPR start "${first} + ${begin_length}")
math(EXPR length "${last} - ${start}")
string(SUBSTRING "${readme}" ${start} ${length} documented)
if(NOT documented STREQUAL generated)
  message(FATAL_ERROR "the README's table of script commands is not the command table's; "
                      "run scripts/update-readme-commands.sh after a build.\nREADME:\n${documented}\npanel-host:\n${generated}")
endif()
