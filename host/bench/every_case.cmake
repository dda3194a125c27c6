# cmake -DBENCH=program -DITERATIONS=3 -P every_case.cmake
#
# Runs every case a bench program (panel-bench, radio-bench: the frame of
# bench_program.h) lists for a few iterations without the benchmark
# framework, so that the benchmarks keep building and running. Fails naming
# each case that did not run; it measures nothing.
get_filename_component(program ${BENCH} NAME)
execute_process(COMMAND ${BENCH} --list OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${program} --list failed (${status})")
endif()
string(STRIP "${listed}" listed)
string(REPLACE "\n" ";" cases "${listed}")
list(LENGTH cases count)
if(count EQUAL 0)
  message(FATAL_ERROR "${program} lists no cases")
endif()
set(failed "")
foreach(case IN LISTS cases)
  execute_process(COMMAND ${BENCH} --count ${case} ${ITERATIONS}
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT output MATCHES "${ITERATIONS} iterations")
    message("${case}: status ${status}\n${output}${errors}")
    list(APPEND failed ${case})
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "cases that failed: ${failed}")
endif()
message("${count} cases ran ${ITERATIONS} iterations each")
