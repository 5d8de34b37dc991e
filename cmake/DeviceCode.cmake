# GPU device code, compiled by nvcc in custom commands under flags of its
# own (src/simulation/gpu_kernels/CMakeLists.txt says which).
#
# ptxas takes minutes for each large kernel and prints nothing meanwhile, and
# Ninja names a step in a log only once it ends. So one step on the console
# says what is compiled and why it takes long (cmake/AnnounceDeviceCode.cmake);
# it runs again whenever a source or header of the device code changes. The
# compiler cache serves nvcc as it serves the host compiler.
#
# Ninja 1.11 starts the steps that are ready in the order of its build file,
# where every object of the top folder, the library's layers among them, comes
# before any custom command. So the layers' objects wait for the announcement
# (cmake/VantorelLibrary.cmake): it starts first, the device compiles, the
# longest steps of the build, right after it, and the library with them.
#
# With Ninja, which finds a file's rule by its path in any folder, the
# library's objects never wait for device code itself: only the archive that
# holds it and the one object that embeds the session LTO-IR do. Other
# generators build the device code first, without the announcement.

set(VANTOREL_DEVICE_CODE_ANNOUNCEMENT "${PROJECT_BINARY_DIR}/generated/device-code-announced.stamp")
set_property(GLOBAL PROPERTY VANTOREL_DEVICE_CODE_COMPILES "")

# vantorel_device_code(<output> SOURCE <file.cu> COMMENT <text> FLAGS <nvcc flags>...)
function(vantorel_device_code output)
  cmake_parse_arguments(PARSE_ARGV 1 DEVICE "" "SOURCE;COMMENT" "FLAGS")
  get_filename_component(source "${DEVICE_SOURCE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_CUDA_COMPILER_LAUNCHER} "${CUDAToolkit_NVCC_EXECUTABLE}" ${DEVICE_FLAGS}
      -MD -MF "${output}.d" -o "${output}" "${source}"
    DEPENDS "${source}"
    DEPFILE "${output}.d"
    COMMENT "${DEVICE_COMMENT}"
    VERBATIM)
  # What the announcement lists, and what its dependency scan needs.
  list(JOIN DEVICE_FLAGS " " flags)
  set_property(GLOBAL APPEND PROPERTY VANTOREL_DEVICE_CODE_COMPILES "${DEVICE_COMMENT}|${source}|${flags}")
endfunction()

# A target whose objects wait for the announcement, so that they start after
# the device compiles (see above).
function(vantorel_after_device_code_announcement target)
  get_property(compiles GLOBAL PROPERTY VANTOREL_DEVICE_CODE_COMPILES)
  if(compiles AND CMAKE_GENERATOR MATCHES "Ninja")
    add_dependencies(${target} vantorel_device_code_announcement)
  endif()
endfunction()

# After every vantorel_device_code(): the announcement step, in the console
# pool so that it prints as it starts.
function(vantorel_add_device_code_announcement)
  get_property(compiles GLOBAL PROPERTY VANTOREL_DEVICE_CODE_COMPILES)
  if(NOT compiles OR NOT CMAKE_GENERATOR MATCHES "Ninja")
    return()
  endif()
  set(list "${PROJECT_BINARY_DIR}/generated/device-code-compiles.txt")
  list(JOIN compiles "\n" text)
  # Rewritten only when it changes, or every configure would rebuild the device code.
  file(WRITE "${list}.tmp" "${text}\n")
  file(COPY_FILE "${list}.tmp" "${list}" ONLY_IF_DIFFERENT)
  file(REMOVE "${list}.tmp")
  set(sources "")
  foreach(compile IN LISTS compiles)
    string(REPLACE "|" ";" fields "${compile}")
    list(GET fields 1 source)
    list(APPEND sources "${source}")
  endforeach()
  list(REMOVE_DUPLICATES sources)
  set(stamp "${VANTOREL_DEVICE_CODE_ANNOUNCEMENT}")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DCOMPILES=${list}" "-DNVCC=${CUDAToolkit_NVCC_EXECUTABLE}" "-DSTAMP=${stamp}"
      -P "${PROJECT_SOURCE_DIR}/cmake/AnnounceDeviceCode.cmake"
    DEPENDS ${sources} "${list}" "${PROJECT_SOURCE_DIR}/cmake/AnnounceDeviceCode.cmake"
    DEPFILE "${stamp}.d"
    USES_TERMINAL
    COMMENT "GPU device code: saying what is compiled"
    VERBATIM)
  add_custom_target(vantorel_device_code_announcement DEPENDS "${stamp}")
endfunction()
