# Libraries of the window program's layers (the search, the application,
# the viewer and its start-up), over the public headers like the debug
# worker's:
#
#   quenwick_program_library(<name> <source>...)
#
# src/ stays private, so a library that links <name> sees nothing of src/
# through it; a library of a higher layer reaches the headers it may include
# through its own src/, and the layer map says which those are. The library
# is put on the link map under the layer of its sources, which must all lie
# on one layer. <name>_internals adds src/ for the tests, benchmarks and
# fuzzers, which reach inside.

include("${CMAKE_CURRENT_LIST_DIR}/LayerMapReader.cmake")

# The one layer that holds every source of the calling folder.
function(_quenwick_sources_layer name out)
  set(found "")
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(RELATIVE_PATH path "${PROJECT_SOURCE_DIR}/src" "${path}")
    quenwick_layer_of("${path}" layer)
    if(layer STREQUAL "")
      message(FATAL_ERROR "${name}: src/${path} is on no layer of cmake/LayerMap.cmake")
    endif()
    if(found AND NOT layer STREQUAL found)
      message(FATAL_ERROR "${name}: src/${path} lies on ${layer}, the library's other sources on ${found}")
    endif()
    set(found ${layer})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(quenwick_program_library name)
  _quenwick_sources_layer(${name} layer ${ARGN})
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name}
    PUBLIC "${PROJECT_SOURCE_DIR}/include"
    PRIVATE "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC quenwick_compile_options)
  add_library(${name}_internals INTERFACE)
  target_include_directories(${name}_internals INTERFACE "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name}_internals INTERFACE ${name})
  set_property(GLOBAL APPEND PROPERTY QUENWICK_PROGRAM_LIBRARIES "${layer}=${name}")
endfunction()

# A library that Qt's tools make (the QML module), put on the link map
# under the given layer.
function(quenwick_program_library_on_map name layer)
  set_property(GLOBAL APPEND PROPERTY QUENWICK_PROGRAM_LIBRARIES "${layer}=${name}")
endfunction()
