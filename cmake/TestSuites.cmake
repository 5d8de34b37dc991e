# One test binary per subsystem keeps link time and CTest start-up small as
# the suites grow; test folders add their files with quenwick_test_sources().
#
# Each suite compiles in unity batches, as the library does, so the test
# framework's and the library's headers are parsed once per batch rather
# than once per file. A test file therefore keeps its helpers and tests in
# one namespace named after the file (`pack_layout_test` in
# PackLayoutTest.cpp), never in an anonymous one or at file scope.
set(QUENWICK_TEST_UNITY_BATCH_SIZE 16 CACHE STRING "Test files per unity batch")

set_property(GLOBAL PROPERTY QUENWICK_TEST_SUITES "")

function(quenwick_test_sources suite)
  get_property(known GLOBAL PROPERTY QUENWICK_TEST_SUITES)
  if(NOT suite IN_LIST known)
    set_property(GLOBAL APPEND PROPERTY QUENWICK_TEST_SUITES "${suite}")
  endif()
  quenwick_append_sources("QUENWICK_TEST_SUITE_${suite}" ${ARGN})
endfunction()

# Links an extra library into a suite (for suites that test the application).
function(quenwick_test_link suite)
  set_property(GLOBAL APPEND PROPERTY "QUENWICK_TEST_SUITE_${suite}_LIBS" ${ARGN})
endfunction()

# For suites that run built programs: compile definitions (where to find
# them), targets to build first, and CTest properties of every test of the
# suite (the fixtures that prepare the programs' input).
function(quenwick_test_definitions suite)
  set_property(GLOBAL APPEND PROPERTY "QUENWICK_TEST_SUITE_${suite}_DEFINITIONS" ${ARGN})
endfunction()

function(quenwick_test_depends suite)
  set_property(GLOBAL APPEND PROPERTY "QUENWICK_TEST_SUITE_${suite}_DEPENDS" ${ARGN})
endfunction()

function(quenwick_test_properties suite)
  set_property(GLOBAL APPEND PROPERTY "QUENWICK_TEST_SUITE_${suite}_PROPERTIES" ${ARGN})
endfunction()

# Marks a suite whose own files compile heavy code from the library's headers
# (the GPU kernels' simulation, run on the CPU): it keeps the optimisation that
# the sanitizer build leaves off for other test code (cmake/CompilerFlags.cmake).
function(quenwick_test_keeps_optimisation suite)
  set_property(GLOBAL PROPERTY "QUENWICK_TEST_SUITE_${suite}_OPTIMISED" ON)
endfunction()

# Under the sanitizers a test process takes about half a second to start and
# to check for leaks at exit, so there a suite's cases run in this many shards
# of one process each instead of one process per case; 0 keeps one per case.
set(QUENWICK_TEST_SHARDS 0 CACHE STRING "Processes per test suite; 0 runs each case in its own")

function(quenwick_add_test_suites)
  include(GoogleTest)
  get_property(suites GLOBAL PROPERTY QUENWICK_TEST_SUITES)
  set(allSources "")
  foreach(suite IN LISTS suites)
    get_property(sources GLOBAL PROPERTY "QUENWICK_TEST_SUITE_${suite}")
    list(APPEND allSources ${sources})
    get_property(libs GLOBAL PROPERTY "QUENWICK_TEST_SUITE_${suite}_LIBS")
    get_property(definitions GLOBAL PROPERTY "QUENWICK_TEST_SUITE_${suite}_DEFINITIONS")
    get_property(depends GLOBAL PROPERTY "QUENWICK_TEST_SUITE_${suite}_DEPENDS")
    get_property(properties GLOBAL PROPERTY "QUENWICK_TEST_SUITE_${suite}_PROPERTIES")
    set(target "${suite}_tests")
    add_executable(${target} ${sources})
    quenwick_unity_batches(${target} ${QUENWICK_TEST_UNITY_BATCH_SIZE})
    quenwick_test_code(${target})
    get_property(optimised GLOBAL PROPERTY "QUENWICK_TEST_SUITE_${suite}_OPTIMISED")
    if(optimised)
      set_target_properties(${target} PROPERTIES QUENWICK_TEST_OPTIMISED ON)
    endif()
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(${target} PRIVATE vantorel_internals quenwick_test_support ${libs}
      GTest::gmock GTest::gtest_main)
    if(definitions)
      target_compile_definitions(${target} PRIVATE ${definitions})
    endif()
    if(depends)
      add_dependencies(${target} ${depends})
    endif()
    if(properties)
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${suite}." PROPERTIES ${properties})
    elseif(QUENWICK_TEST_SHARDS GREATER 0)
      foreach(shard RANGE 1 ${QUENWICK_TEST_SHARDS})
        math(EXPR index "${shard} - 1")
        add_test(NAME "${suite}.shard_${shard}_of_${QUENWICK_TEST_SHARDS}" COMMAND ${target})
        set_tests_properties("${suite}.shard_${shard}_of_${QUENWICK_TEST_SHARDS}" PROPERTIES
          ENVIRONMENT "GTEST_TOTAL_SHARDS=${QUENWICK_TEST_SHARDS};GTEST_SHARD_INDEX=${index}")
      endforeach()
    else()
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${suite}.")
    endif()
  endforeach()

  set_property(GLOBAL APPEND PROPERTY QUENWICK_UNITY_TEST_FILES ${allSources})
endfunction()

# Batches a test target made outside the suites above (the Qt test runners,
# the test support library) and puts its files under the namespace check.
function(quenwick_unity_test_batches target)
  quenwick_unity_batches(${target} ${QUENWICK_TEST_UNITY_BATCH_SIZE})
  get_target_property(sources ${target} SOURCES)
  get_target_property(sourceDir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.cpp$" AND NOT source MATCHES "^\\$<")
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${sourceDir}")
      if(NOT path MATCHES "/unity/")
        set_property(GLOBAL APPEND PROPERTY QUENWICK_UNITY_TEST_FILES "${path}")
      endif()
    endif()
  endforeach()
endfunction()

# Once every batched test target is made: no anonymous namespace in their
# files (cmake/CheckTestNamespaces.cmake).
function(quenwick_add_test_namespace_check)
  get_property(files GLOBAL PROPERTY QUENWICK_UNITY_TEST_FILES)
  list(FILTER files INCLUDE REGEX "\\.cpp$")
  list(REMOVE_DUPLICATES files)
  list(JOIN files "\n" text)
  set(list "${PROJECT_BINARY_DIR}/architecture/test-sources.txt")
  file(WRITE "${list}" "${text}\n")
  add_test(NAME architecture.test_namespaces
    COMMAND ${CMAKE_COMMAND} -DQUENWICK_TEST_LIST=${list} -P ${PROJECT_SOURCE_DIR}/cmake/CheckTestNamespaces.cmake)
endfunction()

# Builds every test binary and nothing else (the sanitizer pass uses it).
function(quenwick_add_tests_target)
  get_property(suites GLOBAL PROPERTY QUENWICK_TEST_SUITES)
  list(TRANSFORM suites APPEND "_tests")
  add_custom_target(quenwick_tests DEPENDS ${suites})
endfunction()
