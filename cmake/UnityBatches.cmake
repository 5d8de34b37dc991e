# quenwick_unity_batches(<target> <batch size>)
#
# Compiles a target's C++ sources in batches of <batch size> files, each batch
# one translation unit that includes its files. CMake's own unity files name
# the files by absolute path, so they differ between clones and the compiler
# cache must preprocess each batch before it can reuse it; these batches name
# them by their path below the project root, read the same in every clone and
# are found by the cache's direct lookup. Files marked
# SKIP_UNITY_BUILD_INCLUSION (the AVX2 kernels) still compile on their own,
# and every file stays among the target's sources.
#
# File-local helpers must therefore live in a namespace of their own file
# (docs/architecture.md, conventions in code).
function(quenwick_unity_batches target size)
  get_target_property(sources ${target} SOURCES)
  get_target_property(sourceDir ${target} SOURCE_DIR)
  set(batchDir "${CMAKE_CURRENT_BINARY_DIR}/unity/${target}")
  set(batchFiles "")
  set(batchText "")
  set(batchCount 0)
  set(index 0)
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${sourceDir}")
    get_source_file_property(skip "${path}" SKIP_UNITY_BUILD_INCLUSION)
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
    if(skip OR relative MATCHES "^\\.\\./")
      continue()
    endif()
    string(APPEND batchText "#include \"${relative}\"\n")
    list(APPEND batchFiles "${path}")
    math(EXPR batchCount "${batchCount} + 1")
    if(batchCount EQUAL size)
      _quenwick_write_unity_batch(${target} "${batchDir}" ${index} "${batchText}" "${batchFiles}")
      math(EXPR index "${index} + 1")
      set(batchText "")
      set(batchFiles "")
      set(batchCount 0)
    endif()
  endforeach()
  if(batchCount GREATER 0)
    _quenwick_write_unity_batch(${target} "${batchDir}" ${index} "${batchText}" "${batchFiles}")
  endif()
endfunction()

function(_quenwick_write_unity_batch target batchDir index text files)
  set(batch "${batchDir}/batch_${index}.cpp")
  # Rewritten only when its list changes, so a reconfigure rebuilds nothing.
  file(CONFIGURE OUTPUT "${batch}" CONTENT "// Generated: one unity batch of ${target}.\n${text}" @ONLY)
  # The batch compiles its files; each is kept as a source for IDEs and for
  # the lists that read the target's sources.
  set_source_files_properties(${files} PROPERTIES HEADER_FILE_ONLY ON)
  # The compiler names an included file by its path from the project root,
  # which the build does not know as the file a generator writes (the QML
  # module's byte code): named here, a file made again in a build makes the
  # batch compile again in that same build, not only in the next one.
  set_source_files_properties("${batch}" PROPERTIES INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR}" OBJECT_DEPENDS "${files}")
  target_sources(${target} PRIVATE "${batch}")
endfunction()
