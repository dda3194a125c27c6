# add_gauge_module(NAME [TEST_GAUGE] SOURCES src... RESOURCES file.rc)
#
# Builds a gauge module from the same sources in both builds:
# - Windows: NAME.gau, exporting exactly Linkage and ImportTable, with the
#   resources of the .rc script compiled in and the compiler's runtime linked
#   statically so that it imports system DLLs only.
# - Linux: NAME.so against the simulated Windows layer, exporting the same two
#   symbols, with a resource directory NAME.res built from the same .rc script
#   that stands in for the resource section.
# Modules go to ${GAUGE_MODULE_DIR}; a TEST_GAUGE (a gauge only the tests
# load) goes to ${TEST_GAUGE_DIR}, so that the modules folder holds only what
# is shipped.
#
# In the Linux build a module's calls of the C runtime's file functions are
# wrapped at link time and go to the simulated layer (__wrap_fopen, ...), which
# serves them on the simulated machine's drives; fopen64 is there for sources
# built with large-file headers, which rename fopen to it. Its exit, _exit and
# _Exit are wrapped too: a module ending the process ends only its call, as
# with ExitProcess.
set(WINSIM_CRT_WRAP_OPTIONS -Wl,--wrap=fopen,--wrap=fopen64,--wrap=remove,--wrap=rename,--wrap=exit,--wrap=_exit,--wrap=_Exit)

function(add_gauge_module name)
  cmake_parse_arguments(PARSE_ARGV 1 GAUGE "TEST_GAUGE" "RESOURCES" "SOURCES")
  if(GAUGE_TEST_GAUGE)
    set(output_dir ${TEST_GAUGE_DIR})
  else()
    set(output_dir ${GAUGE_MODULE_DIR})
  endif()
  add_library(${name} SHARED ${GAUGE_SOURCES} $<TARGET_OBJECTS:frame_objects>)
  set_property(GLOBAL APPEND PROPERTY GAUGE_MODULES ${name})
  target_link_libraries(${name} PRIVATE frame)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${output_dir}
    RUNTIME_OUTPUT_DIRECTORY ${output_dir}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(WIN32)
    set_target_properties(${name} PROPERTIES SUFFIX ".gau")
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/frame/module_entry_win32.cpp
                                   ${PROJECT_SOURCE_DIR}/frame/exports.def)
    target_link_options(${name} PRIVATE -static-libgcc -static-libstdc++ -Wl,--enable-stdcall-fixup)
    if(GAUGE_RESOURCES)
      set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.o)
      get_filename_component(rc ${GAUGE_RESOURCES} ABSOLUTE)
      get_filename_component(rc_dir ${rc} DIRECTORY)
      gauge_resource_files(${rc} files)
      add_custom_command(OUTPUT ${object}
        COMMAND ${CMAKE_RC_COMPILER} --include-dir=${rc_dir} --include-dir=${ARTWORK_DIR}
                -O coff -i ${rc} -o ${object}
        DEPENDS ${rc} ${files} artwork
        COMMENT "Compiling the resources of ${name}")
      target_sources(${name} PRIVATE ${object})
    endif()
  else()
    target_link_libraries(${name} PRIVATE winsim)
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
    target_link_options(${name} PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/frame/exports.map
                                        -Wl,--no-undefined ${WINSIM_CRT_WRAP_OPTIONS})
    set_target_properties(${name} PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/frame/exports.map)
    if(GAUGE_RESOURCES)
      get_filename_component(rc ${GAUGE_RESOURCES} ABSOLUTE)
      add_resource_directory(${name} ${rc} ${output_dir}/${name}.res)
    endif()
  endif()
endfunction()

# Where a file an .rc script names is: beside the script when it is there,
# otherwise among the generated artwork.
function(gauge_resource_path rc file out)
  get_filename_component(rc_dir ${rc} DIRECTORY)
  if(EXISTS ${rc_dir}/${file})
    set(${out} ${rc_dir}/${file} PARENT_SCOPE)
  else()
    set(${out} ${ARTWORK_DIR}/${file} PARENT_SCOPE)
  endif()
endfunction()

# The files an .rc script names, as "ID TYPE "file"" lines.
function(gauge_resource_files rc out)
  file(STRINGS ${rc} lines REGEX "^[ \t]*[A-Za-z0-9_]+[ \t]+[A-Za-z0-9_]+[ \t]+\"[^\"]+\"")
  set(files)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*[A-Za-z0-9_]+[ \t]+[A-Za-z0-9_]+[ \t]+\"([^\"]+)\".*" "\\1" file "${line}")
    gauge_resource_path(${rc} ${file} path)
    list(APPEND files ${path})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The resource directory that stands in for a module's resource section in
# the Linux build: TYPE/NAME files, numeric types and ids as their numbers
# (BITMAP is type 2, RCDATA 10), text names in upper case, and the same files
# packed into one, "pack" (platform/sim/kernel32/resource_pack.h), which the
# loader reads in one piece and serves the module's resources from; the
# files themselves are there for the tests that read a resource as a file.
function(add_resource_directory name rc directory)
  file(STRINGS ${rc} lines REGEX "^[ \t]*[A-Za-z0-9_]+[ \t]+[A-Za-z0-9_]+[ \t]+\"[^\"]+\"")
  set(outputs)
  set(commands)
  set(packed)
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^[ \t]*([A-Za-z0-9_]+)[ \t]+([A-Za-z0-9_]+)[ \t]+\"([^\"]+)\"" _ "${line}")
    set(id ${CMAKE_MATCH_1})
    set(type ${CMAKE_MATCH_2})
    set(file ${CMAKE_MATCH_3})
    if(id MATCHES "^[0-9]+$")
      # a numeric id is written as its number
    else()
      string(TOUPPER ${id} id)
    endif()
    if(type STREQUAL "BITMAP")
      set(type "2")
    elseif(type STREQUAL "RCDATA")
      set(type "10")
    else()
      string(TOUPPER ${type} type)
    endif()
    set(target_file "${directory}/${type}/${id}")
    gauge_resource_path(${rc} ${file} source_file)
    list(APPEND outputs "${target_file}")
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory "${directory}/${type}"
                         COMMAND ${CMAKE_COMMAND} -E copy "${source_file}" "${target_file}")
    list(APPEND packed "${type}/${id}" "${source_file}")
  endforeach()
  gauge_resource_files(${rc} files)
  add_custom_command(OUTPUT ${outputs} "${directory}/pack"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${directory}"
    ${commands}
    COMMAND $<TARGET_FILE:winsim_resource_pack> "${directory}/pack" ${packed}
    DEPENDS ${rc} ${files} artwork winsim_resource_pack
    COMMENT "Laying out the resource directory of ${name}")
  add_custom_target(${name}_resources DEPENDS ${outputs})
  add_dependencies(${name} ${name}_resources)
endfunction()
