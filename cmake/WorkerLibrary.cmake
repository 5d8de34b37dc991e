# Libraries of the debug worker's own layer, compiled twice like the
# simulation library: <name> optimised (for the tests and the main program)
# and <name>_debug unoptimised with full debug information (for the worker,
# so a debugger steps it line by line).
function(quenwick_worker_library name)
  add_library(${name} STATIC ${ARGN})
  add_library(${name}_debug STATIC ${ARGN})
  foreach(target ${name} ${name}_debug)
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target} PUBLIC quenwick_compile_options)
  endforeach()
  target_link_libraries(${name}_debug PRIVATE quenwick_worker_debug_information)
endfunction()
