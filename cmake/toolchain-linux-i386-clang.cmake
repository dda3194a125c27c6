# The 32-bit Linux build compiled by clang, whose libFuzzer the fuzz targets
# need (preset linux-fuzz); otherwise the same as the gcc build.
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-linux-i386.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
