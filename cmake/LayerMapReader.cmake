# Reads cmake/LayerMap.cmake (or QUENWICK_LAYER_MAP, for the check's probe)
# into variables, for the include check (script mode) and for the library
# targets (project mode):
#   QUENWICK_LAYERS                 the layers, bottom-up
#   QUENWICK_LAYER_FOLDERS          "<folder>=<layer>" entries
#   QUENWICK_LAYER_USES_<layer>     the layers it names under USES
#   QUENWICK_LAYER_REACH_<layer>    what it may include: itself and all it uses, directly or not
#   QUENWICK_LAYER_LINK_REACH_<layer> what it may link: the reach and all it links, directly or not
#   QUENWICK_LAYER_KNOTS            "<from>><to>" entries
#
# INCLUDES names a layer whose own headers a layer may include without
# reaching, through them, what that layer uses: the search sees the
# host-and-device arithmetic it shares with the kernels, not the engine
# headers that arithmetic is written over.

set(QUENWICK_LAYERS "")
set(QUENWICK_LAYER_FOLDERS "")
set(QUENWICK_LAYER_KNOTS "")

macro(quenwick_layer name)
  cmake_parse_arguments(LAYER "" "" "SUBSYSTEMS;FOLDERS;USES;INCLUDES;LINKS" ${ARGN})
  if(name IN_LIST QUENWICK_LAYERS)
    message(FATAL_ERROR "layer map: ${name} is listed twice")
  endif()
  set(_reach ${name})
  set(_linkReach ${name})
  foreach(_used IN LISTS LAYER_USES LAYER_INCLUDES LAYER_LINKS)
    if(NOT _used IN_LIST QUENWICK_LAYERS)
      message(FATAL_ERROR "layer map: ${name} uses ${_used}, which is not listed before it")
    endif()
    list(APPEND _linkReach ${QUENWICK_LAYER_LINK_REACH_${_used}})
  endforeach()
  foreach(_used IN LISTS LAYER_USES)
    list(APPEND _reach ${QUENWICK_LAYER_REACH_${_used}})
  endforeach()
  list(APPEND _reach ${LAYER_INCLUDES})
  list(REMOVE_DUPLICATES _reach)
  list(REMOVE_DUPLICATES _linkReach)
  set(QUENWICK_LAYER_USES_${name} ${LAYER_USES})
  set(QUENWICK_LAYER_REACH_${name} ${_reach})
  set(QUENWICK_LAYER_LINK_REACH_${name} ${_linkReach})
  list(APPEND QUENWICK_LAYERS ${name})
  foreach(_folder IN LISTS LAYER_FOLDERS)
    foreach(_entry IN LISTS QUENWICK_LAYER_FOLDERS)
      string(REGEX REPLACE "=.*$" "" _other "${_entry}")
      string(FIND "${_folder}/" "${_other}/" _inside)
      string(FIND "${_other}/" "${_folder}/" _around)
      if(_inside EQUAL 0 OR _around EQUAL 0)
        message(FATAL_ERROR "layer map: ${_folder} of ${name} and ${_entry} nest")
      endif()
    endforeach()
    list(APPEND QUENWICK_LAYER_FOLDERS "${_folder}=${name}")
  endforeach()
endmacro()

macro(quenwick_layer_knot from to reason)
  list(APPEND QUENWICK_LAYER_KNOTS "${from}>${to}")
endmacro()

if(NOT QUENWICK_LAYER_MAP)
  set(QUENWICK_LAYER_MAP "${CMAKE_CURRENT_LIST_DIR}/LayerMap.cmake")
endif()
include("${QUENWICK_LAYER_MAP}")

# The layer of the listed folder that holds the path (spelled as an
# include); empty for none. Folders never nest, so at most one holds it.
function(quenwick_layer_of path out)
  foreach(entry IN LISTS QUENWICK_LAYER_FOLDERS)
    string(FIND "${entry}" "=" separator)
    string(SUBSTRING "${entry}" 0 ${separator} folder)
    string(FIND "${path}" "${folder}/" at)
    if(at EQUAL 0)
      math(EXPR start "${separator} + 1")
      string(SUBSTRING "${entry}" ${start} -1 layer)
      set(${out} "${layer}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()
