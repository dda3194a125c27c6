# add_wine_gtest_cases(TARGET [TIMEOUT SECONDS] [KNOWN_DIFFERENCES FILE] SOURCES file...)
#
# The Windows build's counterpart of add_gtest_cases: registers every
# GoogleTest case of the Windows executable TARGET as a CTest test of its
# own, PREFIX.Suite.Case, run under Wine in the test stage's prefix with
# --gtest_filter naming the one case. The build cannot run a Windows program
# to list its cases, so they are read from the sources: each `TEST(Suite,
# Case)` or `TEST_F(Suite, Case)` at the start of a line (parameterised tests
# are not taken). PREFIX.case_list checks, under Wine, that the executable
# holds exactly the cases read.
#
# KNOWN_DIFFERENCES names a file of lines `Suite.Case  reason`: cases where
# Wine is known to differ from Windows. They are registered disabled, so that
# CTest lists them as not run, by name, and the Wine run leaves them out.
function(add_wine_gtest_cases target)
  cmake_parse_arguments(PARSE_ARGV 1 CASES "" "TIMEOUT;KNOWN_DIFFERENCES" "SOURCES")
  test_name_prefix(prefix)
  if(NOT CASES_TIMEOUT)
    set(CASES_TIMEOUT 60)
  endif()
  set(known "")
  if(CASES_KNOWN_DIFFERENCES)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CASES_KNOWN_DIFFERENCES})
    file(STRINGS ${CASES_KNOWN_DIFFERENCES} lines REGEX "^[A-Za-z_0-9]+\\.[A-Za-z_0-9]+")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "^[A-Za-z_0-9]+\\.[A-Za-z_0-9]+" name "${line}")
      list(APPEND known ${name})
    endforeach()
  endif()
  set(cases "")
  foreach(source IN LISTS CASES_SOURCES)
    get_filename_component(source ${source} ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(STRINGS ${source} macros REGEX "^TEST(_F)?\\([A-Za-z_0-9]+, *[A-Za-z_0-9]+\\)")
    foreach(macro IN LISTS macros)
      string(REGEX REPLACE "^TEST(_F)?\\(([A-Za-z_0-9]+), *([A-Za-z_0-9]+)\\).*" "\\2.\\3" name "${macro}")
      list(APPEND cases ${name})
    endforeach()
  endforeach()
  foreach(name IN LISTS known)
    if(NOT name IN_LIST cases)
      message(FATAL_ERROR "${CASES_KNOWN_DIFFERENCES} names ${name}, which is no case of ${target}")
    endif()
  endforeach()
  foreach(name IN LISTS cases)
    add_test(NAME ${prefix}${name}
             COMMAND ${WINE_RUNNER} ${WINE_PREFIX} $<TARGET_FILE:${target}> --gtest_filter=${name})
    set_tests_properties(${prefix}${name} PROPERTIES
      FIXTURES_REQUIRED wine
      TIMEOUT ${CASES_TIMEOUT}
      PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\."
      SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\] 1 test")
    if(name IN_LIST known)
      set_tests_properties(${prefix}${name} PROPERTIES DISABLED TRUE)
    endif()
  endforeach()
  list(SORT cases)
  list(JOIN cases "\n" listed)
  set(expected ${CMAKE_CURRENT_BINARY_DIR}/${target}_cases.txt)
  file(WRITE ${expected} "${listed}\n")
  add_test(NAME ${prefix}case_list
           COMMAND ${CMAKE_COMMAND} -DRUNNER=${WINE_RUNNER} -DPREFIX=${WINE_PREFIX}
                   -DPROGRAM=$<TARGET_FILE:${target}> -DEXPECTED=${expected}
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_gtest_case_list.cmake)
  set_tests_properties(${prefix}case_list PROPERTIES FIXTURES_REQUIRED wine TIMEOUT ${CASES_TIMEOUT})
endfunction()
