# Test names follow the folder: a test is named PREFIX.NAME, where PREFIX is
# the folder of the CMakeLists.txt that registers it, relative to the top of
# the tree, with its `tests` folders left out and `/` written as `.`:
# platform/tests gives `platform.`, host/tests `host.`, host/render/tests
# `host.render.`, host/serve/tests/browser `host.serve.browser.`, radio
# (whose tests are in radio/tests) `radio.`, resources/artgen
# `resources.artgen.`. So `ctest -R radio` runs every test of the radio and
# `ctest -R Mci` every MCI case, whichever executable holds it. The panel
# script tests are named the same way by their CMakeLists.txt.
#
# test_name_prefix(OUT): that prefix, with its trailing dot, for the folder
# being read.
function(test_name_prefix out)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" ";" parts "${folder}")
  list(REMOVE_ITEM parts tests)
  list(JOIN parts "." prefix)
  if(prefix STREQUAL "")
    set(prefix "tests")
  endif()
  set(${out} "${prefix}." PARENT_SCOPE)
endfunction()

# add_gtest_cases(TARGET [TIMEOUT SECONDS])
#
# Registers every GoogleTest case of the executable TARGET as a CTest test
# of its own, PREFIX.Suite.Case. The cases are listed when CTest runs
# (DISCOVERY_MODE PRE_TEST), from the executable as built, so the build runs
# no test program. A case may take TIMEOUT seconds when that is given;
# otherwise the test presets' default timeout (CMakePresets.json) applies.
set(GTEST_DISCOVERY_TIMEOUT 30 CACHE STRING "Seconds a GoogleTest executable may take to list its cases")

function(add_gtest_cases target)
  cmake_parse_arguments(PARSE_ARGV 1 CASES "" "TIMEOUT" "")
  test_name_prefix(prefix)
  set(properties "")
  if(CASES_TIMEOUT)
    set(properties PROPERTIES TIMEOUT ${CASES_TIMEOUT})
  endif()
  gtest_discover_tests(${target}
    TEST_PREFIX ${prefix}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${GTEST_DISCOVERY_TIMEOUT}
    ${properties})
endfunction()
