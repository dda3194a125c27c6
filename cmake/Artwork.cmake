# The gauges' bitmaps and the radio's click sound, made at build time by the
# project's artwork generator into ${ARTWORK_DIR}. The generator runs on the
# build machine, so the Windows cross build builds a native copy of it.
#
# What is made is what the modules' resource scripts name: each module keeps
# its .rc script in its folder at the top of the tree, and every file an
# `ID TYPE "dir/file"` line of a script names that is not beside the script
# is generated artwork. So a new bitmap is one line in the .rc script and
# one drawing function in the generator; the generator is handed the list
# and fails the build unless it makes exactly those files.
set(ARTWORK_DIR ${CMAKE_BINARY_DIR}/artwork)

# ARTWORK_FILES: the generated files the scripts name, relative to ARTWORK_DIR.
function(gauge_artwork_files scripts out)
  set(files)
  foreach(rc IN LISTS scripts)
    get_filename_component(rc_dir ${rc} DIRECTORY)
    file(STRINGS ${rc} lines REGEX "^[ \t]*[A-Za-z0-9_]+[ \t]+[A-Za-z0-9_]+[ \t]+\"[^\"]+\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*[A-Za-z0-9_]+[ \t]+[A-Za-z0-9_]+[ \t]+\"([^\"]+)\".*" "\\1" file "${line}")
      if(NOT EXISTS ${rc_dir}/${file})
        list(APPEND files ${file})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES files)
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

file(GLOB GAUGE_RESOURCE_SCRIPTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/*/*.rc)
# A changed script changes the list: configure again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${GAUGE_RESOURCE_SCRIPTS})
gauge_artwork_files("${GAUGE_RESOURCE_SCRIPTS}" ARTWORK_FILES)
list(TRANSFORM ARTWORK_FILES PREPEND ${ARTWORK_DIR}/ OUTPUT_VARIABLE artwork_outputs)
file(GLOB artgen_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/artgen/*.cpp
                                           ${PROJECT_SOURCE_DIR}/resources/artgen/*.h)

if(CMAKE_CROSSCOMPILING AND WIN32)
  include(ExternalProject)
  set(artgen_native_dir ${CMAKE_BINARY_DIR}/artgen-native)
  ExternalProject_Add(artgen_native
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/resources/artgen
    BINARY_DIR ${artgen_native_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${artgen_native_dir}/artgen
    EXCLUDE_FROM_ALL ON)
  set(artgen_command ${artgen_native_dir}/artgen)
  set(artgen_dependency artgen_native)
else()
  add_subdirectory(${PROJECT_SOURCE_DIR}/resources/artgen ${CMAKE_BINARY_DIR}/artgen)
  set(artgen_command $<TARGET_FILE:artgen>)
  set(artgen_dependency artgen)
endif()

add_custom_command(OUTPUT ${artwork_outputs}
  COMMAND ${artgen_command} ${ARTWORK_DIR} ${ARTWORK_FILES}
  DEPENDS ${artgen_dependency} ${artgen_sources} ${GAUGE_RESOURCE_SCRIPTS}
  COMMENT "Drawing the gauge bitmaps and making the click sound")
add_custom_target(artwork DEPENDS ${artwork_outputs})
