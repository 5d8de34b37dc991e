# Checks that no test file of a unity-batched suite has an anonymous
# namespace: the files of a batch share one translation unit, so their
# anonymous namespaces are one namespace and same-named helpers collide, or
# worse, one file's overload is picked in another. Each file keeps its
# helpers and tests in a namespace named after it instead.
#   cmake -DQUENWICK_TEST_LIST=<file, one source a line> -P CheckTestNamespaces.cmake

cmake_minimum_required(VERSION 3.25)

file(STRINGS "${QUENWICK_TEST_LIST}" sources)
list(REMOVE_ITEM sources "")
set(offences "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" anonymous REGEX "^[ \t]*namespace[ \t]*{")
  if(anonymous)
    list(APPEND offences "${source}")
  endif()
endforeach()

list(LENGTH sources count)
if(offences)
  list(JOIN offences "\n  " text)
  message(FATAL_ERROR "Anonymous namespaces in unity-batched test files (name the namespace "
    "after the file, as `pack_layout_test` in PackLayoutTest.cpp):\n  ${text}")
endif()
message(STATUS "Test namespaces: ${count} test files without anonymous namespaces")
