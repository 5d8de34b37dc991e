# Libraries of the program layers over the public headers (the input
# operations, the debug worker), compiled twice like the simulation library:
# <name> optimised (for the tests and the main program) and <name>_debug
# unoptimised with full debug information (for the worker, so a debugger
# steps it line by line). src/ stays private to each; the layer map says who
# may include whose headers.
#
# Without the twins (QUENWICK_WORKER_DEBUG_TWIN off) <name>_debug only links
# <name>. quenwick_worker_library_link() links both variants to the matching
# variants of other libraries.
function(quenwick_worker_library name)
  _vantorel_folder_layer(layer)
  add_library(${name} STATIC ${ARGN})
  if(QUENWICK_WORKER_DEBUG_TWIN)
    add_library(${name}_debug STATIC ${ARGN})
    set(targets ${name} ${name}_debug)
  else()
    add_library(${name}_debug INTERFACE)
    target_link_libraries(${name}_debug INTERFACE ${name})
    set(targets ${name})
  endif()
  foreach(target IN LISTS targets)
    target_include_directories(${target}
      PUBLIC "${PROJECT_SOURCE_DIR}/include"
      PRIVATE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target} PUBLIC quenwick_compile_options)
  endforeach()
  if(QUENWICK_WORKER_DEBUG_TWIN)
    target_link_libraries(${name}_debug PRIVATE quenwick_worker_debug_information)
  endif()
  set_property(GLOBAL APPEND PROPERTY QUENWICK_PROGRAM_LIBRARIES "${layer}=${name}")
endfunction()

# quenwick_worker_library_link(name libraries...): <name> links the libraries,
# <name>_debug their _debug variants.
function(quenwick_worker_library_link name)
  target_link_libraries(${name} PUBLIC ${ARGN})
  if(QUENWICK_WORKER_DEBUG_TWIN)
    list(TRANSFORM ARGN APPEND "_debug" OUTPUT_VARIABLE debugLibraries)
    target_link_libraries(${name}_debug PUBLIC ${debugLibraries})
  endif()
endfunction()
