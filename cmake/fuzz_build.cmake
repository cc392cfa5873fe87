# The fuzz build: every target is compiled for libFuzzer's coverage and under the address
# and undefined-behaviour sanitizers, so that the fuzz targets (fuzz/), which link the
# build's own libraries, reach every part of the program they run. libFuzzer comes with
# clang alone.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TONQUILL_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++): "
    "${CMAKE_CXX_COMPILER_ID} has no libFuzzer")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
