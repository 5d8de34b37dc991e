# Flags shared by every target of ours.
#
# The simulation must reproduce the game's binary32 results bit for bit, so
# the compiler may neither contract a*b+c into one rounding nor use x87
# excess precision; vector code is opted into per file.
add_library(quenwick_compile_options INTERFACE)
target_compile_options(quenwick_compile_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Wunused -Woverloaded-virtual
  -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
  -Werror
  -ffp-contract=off -fno-fast-math)
# Debug information names the build folder as ".": an object that the
# compiler cache hands over from another clone then reads the same as one
# compiled here. (The debug worker maps both folders onto its own root.)
target_compile_options(quenwick_compile_options INTERFACE "-fdebug-prefix-map=${PROJECT_BINARY_DIR}=.")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  target_compile_options(quenwick_compile_options INTERFACE -msse2 -mfpmath=sse)
endif()

# lld links a program several times faster than the system linker, and the
# builds link some ninety programs, most of them twice the library's size in
# debug information. The CUDA device links keep their own linker.
find_program(QUENWICK_LLD ld.lld)
if(QUENWICK_LLD)
  target_link_options(quenwick_compile_options INTERFACE "$<$<LINK_LANGUAGE:CXX>:-fuse-ld=lld>")
endif()

if(QUENWICK_SANITIZE)
  target_compile_options(quenwick_compile_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(quenwick_compile_options INTERFACE -fsanitize=address,undefined)
endif()

if(QUENWICK_THREAD_SANITIZE)
  target_compile_options(quenwick_compile_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(quenwick_compile_options INTERFACE -fsanitize=thread)
endif()

# Test code is marked with quenwick_test_code(<target>): it is never fuzzed,
# and nobody reads its local variables in a debugger often enough to pay for
# them in every build.
set(_quenwick_test_code "$<BOOL:$<TARGET_PROPERTY:QUENWICK_TEST_CODE>>")

if(QUENWICK_BUILD_FUZZERS)
  # Coverage instrumentation guides the fuzzers through the code they reach;
  # on the test suites it only cost a fifth of their compile time.
  target_compile_options(quenwick_compile_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
    "$<$<NOT:${_quenwick_test_code}>:-fsanitize=fuzzer-no-link>")
  target_link_options(quenwick_compile_options INTERFACE -fsanitize=address,undefined)
endif()

# Full debug information is up to a third of an optimised test batch's
# compile time; line tables keep backtraces, breakpoints and sanitizer
# reports exact. Set it to -g to read a test's variables in a debugger.
set(QUENWICK_TEST_DEBUG_FLAGS "-g1" CACHE STRING "Debug information flag of the test code's optimised builds")
if(QUENWICK_SANITIZE OR QUENWICK_THREAD_SANITIZE OR QUENWICK_BUILD_FUZZERS)
  set(_quenwick_optimised_config 1)
else()
  set(_quenwick_optimised_config "$<CONFIG:RelWithDebInfo>")
endif()
target_compile_options(quenwick_compile_options INTERFACE
  "$<$<AND:${_quenwick_test_code},${_quenwick_optimised_config}>:${QUENWICK_TEST_DEBUG_FLAGS}>")

# Under the sanitizers, optimising test code costs more compile time than its
# cases then save: their work is the library's, which keeps -O1. A suite that
# compiles heavy code of its own keeps it too (quenwick_test_keeps_optimisation).
if(QUENWICK_SANITIZE)
  set(_quenwick_unoptimised_test_code
    "$<AND:${_quenwick_test_code},$<NOT:$<BOOL:$<TARGET_PROPERTY:QUENWICK_TEST_OPTIMISED>>>>")
  target_compile_options(quenwick_compile_options INTERFACE "$<${_quenwick_unoptimised_test_code}:-O0>")
endif()

function(quenwick_test_code target)
  set_target_properties(${target} PROPERTIES QUENWICK_TEST_CODE ON)
endfunction()

# Files holding AVX2 kernels call this; everything else stays on the baseline
# instruction set and the kernels are chosen at run time. A source property
# reaches only the targets made in the folder that sets it, so it is set in
# the calling folder and in the top one, where the library's layers are made;
# a kernel file is compiled on its own, never in a unity batch with baseline
# files. architecture.avx2_sources checks both on the compile commands.
function(quenwick_avx2_sources)
  set(paths "")
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND paths "${path}")
  endforeach()
  set_source_files_properties(${paths} DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}"
    PROPERTIES COMPILE_OPTIONS "-mavx2" SKIP_UNITY_BUILD_INCLUSION ON)
  set_property(GLOBAL APPEND PROPERTY QUENWICK_AVX2_SOURCES ${paths})
endfunction()
