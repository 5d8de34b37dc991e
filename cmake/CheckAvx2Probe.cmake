# Configures tests/architecture/avx2_probe, the library's AVX2 pattern on two
# files, and checks its kernel with CheckAvx2Sources.cmake.
#   cmake -DQUENWICK_ROOT=<repository> -DQUENWICK_PROBE_DIR=<dir> -DQUENWICK_CXX=<compiler> -P CheckAvx2Probe.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${QUENWICK_PROBE_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${QUENWICK_ROOT}/tests/architecture/avx2_probe" -B "${QUENWICK_PROBE_DIR}"
    -G Ninja "-DCMAKE_CXX_COMPILER=${QUENWICK_CXX}" "-DQUENWICK_CMAKE_DIR=${QUENWICK_ROOT}/cmake"
  RESULT_VARIABLE configured
  OUTPUT_QUIET)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the AVX2 probe does not configure")
endif()

set(QUENWICK_BUILD_DIR "${QUENWICK_PROBE_DIR}")
set(QUENWICK_SOURCE_ROOT "${QUENWICK_ROOT}/tests/architecture/avx2_probe")
set(QUENWICK_AVX2_LIST "${QUENWICK_PROBE_DIR}/avx2-sources.txt")
include("${CMAKE_CURRENT_LIST_DIR}/CheckAvx2Sources.cmake")
