# One test binary per subsystem keeps link time and CTest start-up small as
# the suites grow; test folders add their files with quenwick_test_sources().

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

function(quenwick_add_test_suites)
  include(GoogleTest)
  get_property(suites GLOBAL PROPERTY QUENWICK_TEST_SUITES)
  foreach(suite IN LISTS suites)
    get_property(sources GLOBAL PROPERTY "QUENWICK_TEST_SUITE_${suite}")
    get_property(libs GLOBAL PROPERTY "QUENWICK_TEST_SUITE_${suite}_LIBS")
    set(target "${suite}_tests")
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(${target} PRIVATE vantorel quenwick_test_support ${libs}
      GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${suite}.")
  endforeach()
endfunction()

# Builds every test binary and nothing else (the sanitizer pass uses it).
function(quenwick_add_tests_target)
  get_property(suites GLOBAL PROPERTY QUENWICK_TEST_SUITES)
  list(TRANSFORM suites APPEND "_tests")
  add_custom_target(quenwick_tests DEPENDS ${suites})
endfunction()
