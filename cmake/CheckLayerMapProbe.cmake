# Runs CheckLayerMap.cmake over small trees written here, each with its own
# map, and checks that it passes the sound ones and names the fault of each
# other: an include upward, a folder without files, a layer without folders,
# a knot that no include needs.
#   cmake -DQUENWICK_ROOT=<repository> -DQUENWICK_PROBE_DIR=<dir> -P CheckLayerMapProbe.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${QUENWICK_PROBE_DIR}")

set(lowMap "quenwick_layer(low SUBSYSTEMS 1 FOLDERS low)\n")
set(twoLayers "${lowMap}quenwick_layer(high SUBSYSTEMS 2 FOLDERS high USES low)\n")
set(lowHeader "low/Low.h=#pragma once\n")
set(highSource "high/High.cpp=#include \"low/Low.h\"\n")
set(upwardSource "low/Low.cpp=#include \"high/High.h\"\n")
set(highHeader "high/High.h=#pragma once\n")

# Each case: its name, the expected outcome (a text the check must print, or
# PASS), the map, then its files as "<path>=<content>".
set(cases
  "sound|PASS|${twoLayers}|${lowHeader}|${highSource}"
  "upward_include|low/Low.cpp (low) includes high/High.h (high)|${twoLayers}|${lowHeader}|${highHeader}|${upwardSource}"
  "folder_without_files|high (high): the folder holds no file|${twoLayers}|${lowHeader}"
  "layer_without_folders|ghost: the layer has no folder|${lowMap}quenwick_layer(ghost SUBSYSTEMS 2 USES low)\n|${lowHeader}"
  "knot_needed|PASS|${twoLayers}quenwick_layer_knot(low/Low.cpp high/High.h \"probe\")\n|${lowHeader}|${highHeader}|${upwardSource}"
  "knot_unused|knot low/Low.cpp > high/High.h: no include needs it|${twoLayers}quenwick_layer_knot(low/Low.cpp high/High.h \"probe\")\n|${lowHeader}|${highSource}")

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(POP_FRONT parts name expected map)
  set(tree "${QUENWICK_PROBE_DIR}/${name}")
  file(WRITE "${tree}/LayerMap.cmake" "${map}")
  file(MAKE_DIRECTORY "${tree}/src" "${tree}/include")
  foreach(entry IN LISTS parts)
    string(FIND "${entry}" "=" separator)
    string(SUBSTRING "${entry}" 0 ${separator} path)
    math(EXPR start "${separator} + 1")
    string(SUBSTRING "${entry}" ${start} -1 content)
    file(WRITE "${tree}/src/${path}" "${content}")
  endforeach()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DQUENWICK_ROOT=${tree}" "-DQUENWICK_LAYER_MAP=${tree}/LayerMap.cmake"
      -P "${QUENWICK_ROOT}/cmake/CheckLayerMap.cmake"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(expected STREQUAL "PASS")
    if(NOT result EQUAL 0)
      list(APPEND failures "${name}: the check fails on a sound tree:\n${output}")
    endif()
  else()
    string(REPLACE "\n" " " flat "${output}")
    string(REGEX REPLACE " +" " " flat "${flat}")
    string(FIND "${flat}" "${expected}" at)
    if(result EQUAL 0)
      list(APPEND failures "${name}: the check passes")
    elseif(at EQUAL -1)
      list(APPEND failures "${name}: the check fails without saying \"${expected}\":\n${output}")
    endif()
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "layer map probe:\n${text}")
endif()
list(LENGTH cases count)
message(STATUS "layer map probe: ${count} trees judged as expected")
