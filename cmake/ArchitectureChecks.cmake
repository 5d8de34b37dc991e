# The checks of the build's structure that every test run makes:
#   architecture.layer_map          every include of src/ and include/ against the map,
#                                   every folder of the map holding files, every knot needed;
#   architecture.layer_map_probe    the same check on small trees, sound and faulty;
#   architecture.link_map           every library's used symbols against what its
#                                   layer may link (optimised variants of the
#                                   library's layers, the program libraries);
#   architecture.avx2_sources       every AVX2 kernel file compiled on its own with -mavx2;
#   architecture.avx2_sources_probe the same on a two-file copy of the pattern.
# architecture.test_namespaces (cmake/TestSuites.cmake) checks that the
# unity-batched test files keep no anonymous namespace.
function(quenwick_add_architecture_tests)
  add_test(NAME architecture.layer_map
    COMMAND ${CMAKE_COMMAND} -DQUENWICK_ROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayerMap.cmake)
  add_test(NAME architecture.layer_map_probe
    COMMAND ${CMAKE_COMMAND} -DQUENWICK_ROOT=${PROJECT_SOURCE_DIR}
      -DQUENWICK_PROBE_DIR=${PROJECT_BINARY_DIR}/architecture/layer_map_probe
      -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayerMapProbe.cmake)

  vantorel_library_layers(layers)
  set(entries "")
  foreach(layer IN LISTS layers)
    list(APPEND entries "${layer}=vantorel_${layer}")
  endforeach()
  get_property(programLibraries GLOBAL PROPERTY QUENWICK_PROGRAM_LIBRARIES)
  list(APPEND entries ${programLibraries})

  set(lines "")
  foreach(entry IN LISTS entries)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 layer)
    list(GET pair 1 target)
    list(JOIN QUENWICK_LAYER_LINK_REACH_${layer} " " reach)
    string(APPEND lines "${layer}|$<TARGET_FILE:${target}>|${reach}\n")
  endforeach()
  set(linkMap "${PROJECT_BINARY_DIR}/architecture/link-map.txt")
  file(GENERATE OUTPUT "${linkMap}" CONTENT "${lines}")
  add_test(NAME architecture.link_map
    COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/CheckLinkMap.sh "${linkMap}" "${CMAKE_NM}")

  get_property(avx2Sources GLOBAL PROPERTY QUENWICK_AVX2_SOURCES)
  list(JOIN avx2Sources "\n" avx2Text)
  set(avx2List "${PROJECT_BINARY_DIR}/architecture/avx2-sources.txt")
  file(WRITE "${avx2List}" "${avx2Text}\n")
  add_test(NAME architecture.avx2_sources
    COMMAND ${CMAKE_COMMAND} -DQUENWICK_BUILD_DIR=${PROJECT_BINARY_DIR} -DQUENWICK_SOURCE_ROOT=${PROJECT_SOURCE_DIR}
      -DQUENWICK_AVX2_LIST=${avx2List}
      -P ${PROJECT_SOURCE_DIR}/cmake/CheckAvx2Sources.cmake)
  add_test(NAME architecture.avx2_sources_probe
    COMMAND ${CMAKE_COMMAND} -DQUENWICK_ROOT=${PROJECT_SOURCE_DIR}
      -DQUENWICK_PROBE_DIR=${PROJECT_BINARY_DIR}/architecture/avx2_probe -DQUENWICK_CXX=${CMAKE_CXX_COMPILER}
      -P ${PROJECT_SOURCE_DIR}/cmake/CheckAvx2Probe.cmake)
endfunction()
