# The gauges' bitmaps, drawn at build time by the project's artwork generator
# into ${ARTWORK_DIR}. The generator runs on the build machine, so the
# Windows cross build builds a native copy of it.
set(ARTWORK_DIR ${CMAKE_BINARY_DIR}/artwork)
set(ARTWORK_FILES
  wind/255.bmp wind/4096.bmp wind/4099.bmp wind/5376.bmp wind/8192.bmp wind/9472.bmp
  navigator/4096.bmp navigator/8192.bmp navigator/8195.bmp)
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
  COMMAND ${artgen_command} ${ARTWORK_DIR}
  DEPENDS ${artgen_dependency} ${artgen_sources}
  COMMENT "Drawing the gauge bitmaps")
add_custom_target(artwork DEPENDS ${artwork_outputs})
