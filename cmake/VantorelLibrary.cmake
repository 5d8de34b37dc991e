# The simulation library is one source list compiled twice:
#   vantorel        optimised, with GPU support when the CUDA toolkit is found
#                   (linked into Quenwick and the tests);
#   vantorel_debug  unoptimised with full debug information and no GPU support
#                   (linked into the debug worker, so LLDB can step it line by line).
# Each subsystem folder only calls vantorel_sources() with its files.

set_property(GLOBAL PROPERTY VANTOREL_SOURCES "")
set_property(GLOBAL PROPERTY VANTOREL_CUDA_SOURCES "")

# Adds library sources, relative to the calling folder.
function(vantorel_sources)
  quenwick_append_sources(VANTOREL_SOURCES ${ARGN})
endfunction()

# Adds sources that exist only in the GPU-enabled variant.
function(vantorel_cuda_sources)
  quenwick_append_sources(VANTOREL_CUDA_SOURCES ${ARGN})
endfunction()

set(VANTOREL_HAS_CUDA OFF)
if(QUENWICK_WITH_CUDA)
  find_package(CUDAToolkit QUIET)
  if(CUDAToolkit_FOUND)
    set(VANTOREL_HAS_CUDA ON)
  endif()
endif()
message(STATUS "vantorel GPU support: ${VANTOREL_HAS_CUDA}")

function(_vantorel_common target)
  target_include_directories(${target} PUBLIC
    "${PROJECT_SOURCE_DIR}/src"
    "${PROJECT_SOURCE_DIR}/include")
  target_link_libraries(${target}
    PUBLIC quenwick_compile_options
    PRIVATE OpenSSL::Crypto ZLIB::ZLIB LZO2::LZO2)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

function(vantorel_add_library_variants)
  get_property(sources GLOBAL PROPERTY VANTOREL_SOURCES)
  get_property(cuda_sources GLOBAL PROPERTY VANTOREL_CUDA_SOURCES)

  add_library(vantorel STATIC ${sources})
  _vantorel_common(vantorel)
  # Unity batches keep the double compile of the library affordable on small machines.
  set_target_properties(vantorel PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  if(VANTOREL_HAS_CUDA)
    target_sources(vantorel PRIVATE ${cuda_sources})
    target_link_libraries(vantorel PRIVATE CUDA::cudart)
    target_compile_definitions(vantorel PUBLIC VANTOREL_WITH_CUDA=1)
  else()
    target_compile_definitions(vantorel PUBLIC VANTOREL_WITH_CUDA=0)
  endif()

  add_library(vantorel_debug STATIC ${sources})
  _vantorel_common(vantorel_debug)
  target_compile_definitions(vantorel_debug PUBLIC VANTOREL_WITH_CUDA=0)
  target_link_libraries(vantorel_debug PRIVATE quenwick_worker_debug_information)
  # Batched too: a debugger still sees every source file and line.
  set_target_properties(vantorel_debug PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
endfunction()
