# Source lists gathered across folders in global properties, so that each
# folder names only its own files.
function(quenwick_append_sources property)
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set_property(GLOBAL APPEND PROPERTY "${property}" "${path}")
  endforeach()
endfunction()
