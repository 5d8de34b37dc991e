# Checks that every file marked with quenwick_avx2_sources() is compiled on
# its own and with -mavx2, every time it is compiled:
#   cmake -DQUENWICK_BUILD_DIR=<build> -DQUENWICK_SOURCE_ROOT=<project root>
#         -DQUENWICK_AVX2_LIST=<file, one source a line> -P CheckAvx2Sources.cmake
# Reads the build's compile_commands.json and its unity batches: CMake's,
# which include by absolute path, and quenwick_unity_batches(), which include
# by the path below the project root.

cmake_minimum_required(VERSION 3.25)

file(STRINGS "${QUENWICK_AVX2_LIST}" sources)
list(REMOVE_ITEM sources "")
file(STRINGS "${QUENWICK_BUILD_DIR}/compile_commands.json" lines REGEX "^[ \t]*\"(command|file)\": ")
file(GLOB_RECURSE batches "${QUENWICK_BUILD_DIR}/unity_*.cxx" "${QUENWICK_BUILD_DIR}/batch_*.cpp")
list(FILTER batches INCLUDE REGEX "/Unity/unity_[^/]*$|/unity/[^/]+/batch_[^/]*$")

set(offences "")
foreach(source IN LISTS sources)
  set(compiled 0)
  set(command "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*\"command\": ")
      set(command "${line}")
    elseif(line MATCHES "^[ \t]*\"file\": \"(.*)\",?$" AND CMAKE_MATCH_1 STREQUAL source)
      math(EXPR compiled "${compiled} + 1")
      if(NOT command MATCHES "(^| )-mavx2( |$)")
        list(APPEND offences "${source}: compiled without -mavx2")
      endif()
    endif()
  endforeach()
  if(compiled EQUAL 0)
    list(APPEND offences "${source}: never compiled on its own")
  endif()
  foreach(batch IN LISTS batches)
    file(STRINGS "${batch}" included REGEX "^#include ")
    file(RELATIVE_PATH relative "${QUENWICK_SOURCE_ROOT}" "${source}")
    if("#include \"${source}\"" IN_LIST included OR "#include \"${relative}\"" IN_LIST included)
      list(APPEND offences "${source}: in the unity batch ${batch}")
    endif()
  endforeach()
endforeach()

list(LENGTH sources count)
if(offences)
  list(JOIN offences "\n  " text)
  message(FATAL_ERROR "AVX2 sources:\n  ${text}")
endif()
message(STATUS "AVX2 sources: ${count} compiled on their own with -mavx2")
