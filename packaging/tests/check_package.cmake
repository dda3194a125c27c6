# cmake -DCPACK=cpack -DCONFIG=CPackConfig.cmake -DZIP_NAME=gauges-V.zip -DWORK=folder
#       -DEXPECTED=file,... -DBUILT=module,... -P check_package.cmake
#
# Makes the package as the package target does (into WORK, apart from the
# build's own), unpacks it, and checks that it holds exactly the EXPECTED
# files at its top, that each built module in it is byte for byte the one
# the build made, and that the guide has CR LF line ends only.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/unpacked")
execute_process(COMMAND "${CPACK}" --config "${CONFIG}" -B "${WORK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed (${result}):\n${output}")
endif()
set(zip "${WORK}/${ZIP_NAME}")
if(NOT EXISTS "${zip}")
  message(FATAL_ERROR "cpack made no ${ZIP_NAME}:\n${output}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar x "${zip}" WORKING_DIRECTORY "${WORK}/unpacked"
                RESULT_VARIABLE result ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${zip}: ${output}")
endif()

file(GLOB_RECURSE found LIST_DIRECTORIES true RELATIVE "${WORK}/unpacked" "${WORK}/unpacked/*")
list(SORT found CASE INSENSITIVE)
string(REPLACE "," ";" expected "${EXPECTED}")
list(SORT expected CASE INSENSITIVE)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "${ZIP_NAME} holds [${found}], expected exactly [${expected}]")
endif()

string(REPLACE "," ";" built "${BUILT}")
foreach(module IN LISTS built)
  get_filename_component(name "${module}" NAME)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${module}" "${WORK}/unpacked/${name}"
                  RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    message(FATAL_ERROR "${name} in ${ZIP_NAME} is not the built ${module}")
  endif()
endforeach()

foreach(file IN LISTS found)
  if(file MATCHES "[.]txt$")
    file(READ "${WORK}/unpacked/${file}" text HEX)
    # Every line feed (0a) follows a carriage return (0d), and the text
    # ends with a line end.
    string(REGEX MATCHALL "(..)" bytes "${text}")
    set(previous "")
    set(lone 0)
    foreach(byte IN LISTS bytes)
      if(byte STREQUAL "0a" AND NOT previous STREQUAL "0d")
        math(EXPR lone "${lone} + 1")
      endif()
      set(previous "${byte}")
    endforeach()
    if(NOT lone EQUAL 0 OR NOT previous STREQUAL "0a")
      message(FATAL_ERROR "${file} in ${ZIP_NAME} must end every line with CR LF (${lone} lone line feeds)")
    endif()
  endif()
endforeach()
list(LENGTH found count)
message(STATUS "${ZIP_NAME}: ${count} files as expected, the modules byte for byte the built ones")
