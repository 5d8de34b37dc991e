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
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  target_compile_options(quenwick_compile_options INTERFACE -msse2 -mfpmath=sse)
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

if(QUENWICK_BUILD_FUZZERS)
  target_compile_options(quenwick_compile_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(quenwick_compile_options INTERFACE -fsanitize=address,undefined)
endif()

# Files holding AVX2 kernels call this; everything else stays on the baseline
# instruction set and the kernels are chosen at run time.
function(quenwick_avx2_sources)
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "-mavx2")
endfunction()
