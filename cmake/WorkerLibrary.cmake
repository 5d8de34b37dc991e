# Libraries of the program layers over the public headers (the input
# operations, the debug worker), compiled twice like the simulation library:
# <name> optimised (for the tests and the main program) and <name>_debug
# unoptimised with full debug information (for the worker, so a debugger
# steps it line by line). src/ stays private to each; the layer map says who
# may include whose headers.
function(quenwick_worker_library name)
  _vantorel_folder_layer(layer)
  add_library(${name} STATIC ${ARGN})
  add_library(${name}_debug STATIC ${ARGN})
  foreach(target ${name} ${name}_debug)
    target_include_directories(${target}
      PUBLIC "${PROJECT_SOURCE_DIR}/include"
      PRIVATE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target} PUBLIC quenwick_compile_options)
  endforeach()
  target_link_libraries(${name}_debug PRIVATE quenwick_worker_debug_information)
  set_property(GLOBAL APPEND PROPERTY QUENWICK_PROGRAM_LIBRARIES "${layer}=${name}")
endfunction()
