# How the debug worker is compiled: unoptimised, with full debug information
# whose paths name every source below one fixed root, the worker's source
# root. The debugger front end sets breakpoints by those paths and maps the
# stops back onto the sources it embeds, so they must not depend on where a
# tree was checked out or built.
#
# A shared compiler cache hands out objects compiled in other trees, with
# their source paths rewritten relative to the build folder and that tree's
# build folder as the compilation folder. Mapping both folders onto the
# fixed root makes those objects the same in every tree, and the paths right
# in all of them.
# Only the debugger front end steps the worker, so builds without it (the
# sanitizer and fuzzer builds) give the worker the optimised libraries
# instead of compiling every library a second time.
if(QUENWICK_SANITIZE OR QUENWICK_THREAD_SANITIZE OR QUENWICK_BUILD_FUZZERS)
  set(QUENWICK_WORKER_DEBUG_TWIN_BY_DEFAULT OFF)
else()
  set(QUENWICK_WORKER_DEBUG_TWIN_BY_DEFAULT ON)
endif()
option(QUENWICK_WORKER_DEBUG_TWIN "Build the debug worker from unoptimised twins of its libraries"
  ${QUENWICK_WORKER_DEBUG_TWIN_BY_DEFAULT})

set(QUENWICK_WORKER_SOURCE_ROOT "/quenwick-worker-source" CACHE STRING
  "The folder the debug worker's debug information names as its source tree")

file(RELATIVE_PATH _quenwick_build_below_source "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}")
add_library(quenwick_worker_debug_information INTERFACE)
target_compile_options(quenwick_worker_debug_information INTERFACE
  -O0 -g3
  "-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=${QUENWICK_WORKER_SOURCE_ROOT}"
  "-fdebug-prefix-map=${PROJECT_BINARY_DIR}=${QUENWICK_WORKER_SOURCE_ROOT}/${_quenwick_build_below_source}")
