# The simulation library is built layer by layer (cmake/LayerMap.cmake): each
# layer is a static library that links the layers it uses, so a use of a
# higher layer fails to link. Every layer is compiled twice:
#   vantorel_<layer>        optimised, with GPU support when the CUDA toolkit
#                           is found;
#   vantorel_<layer>_debug  unoptimised with full debug information and no GPU
#                           support (for the debug worker, so LLDB can step it
#                           line by line).
# A build that never runs the worker under a debugger (the sanitizer and
# fuzzer builds) compiles the library once: there vantorel_debug is
# vantorel.
#
# The umbrella targets `vantorel` and `vantorel_debug` link every layer and
# give only the public headers (include/); `vantorel_internals` adds src/ for
# the tests, benchmarks and fuzzers, which reach inside.
#
# Each folder only calls vantorel_sources() with its files; the folder's
# layer takes them.

include("${CMAKE_CURRENT_LIST_DIR}/LayerMapReader.cmake")

set_property(GLOBAL PROPERTY VANTOREL_LAYERS_WITH_SOURCES "")

# The layer of the calling folder, which must lie on the map.
function(_vantorel_folder_layer out)
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
  quenwick_layer_of("${folder}/" layer)
  if(layer STREQUAL "")
    message(FATAL_ERROR "src/${folder} is on no layer of cmake/LayerMap.cmake")
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

function(_vantorel_add_sources kind)
  _vantorel_folder_layer(layer)
  set_property(GLOBAL APPEND PROPERTY VANTOREL_LAYERS_WITH_SOURCES ${layer})
  quenwick_append_sources("VANTOREL_${kind}_SOURCES_${layer}" ${ARGN})
endfunction()

# Adds library sources, relative to the calling folder.
function(vantorel_sources)
  _vantorel_add_sources(LAYER ${ARGN})
endfunction()

# Adds sources that exist only in the GPU-enabled variant.
function(vantorel_cuda_sources)
  _vantorel_add_sources(CUDA ${ARGN})
endfunction()

# Generated device code of the calling folder's layer: the target that makes
# it and the folder of its generated headers.
function(vantorel_cuda_generated target includeDirectory)
  _vantorel_folder_layer(layer)
  set_property(GLOBAL APPEND PROPERTY "VANTOREL_CUDA_GENERATED_${layer}" ${target})
  set_property(GLOBAL APPEND PROPERTY "VANTOREL_CUDA_GENERATED_INCLUDES_${layer}" "${includeDirectory}")
endfunction()

set(VANTOREL_HAS_CUDA OFF)
if(QUENWICK_WITH_CUDA)
  find_package(CUDAToolkit QUIET)
  if(CUDAToolkit_FOUND)
    set(VANTOREL_HAS_CUDA ON)
    # The run-time compiler and linker of the session kernels are loaded on
    # first use, by these names, never linked.
    set(VANTOREL_NVRTC_SONAME "libnvrtc.so.${CUDAToolkit_VERSION_MAJOR}")
    set(VANTOREL_NVJITLINK_SONAME "libnvJitLink.so.${CUDAToolkit_VERSION_MAJOR}")
    foreach(soname IN ITEMS ${VANTOREL_NVRTC_SONAME} ${VANTOREL_NVJITLINK_SONAME})
      if(NOT EXISTS "${CUDAToolkit_LIBRARY_DIR}/${soname}")
        message(FATAL_ERROR "The CUDA toolkit has no ${soname} in ${CUDAToolkit_LIBRARY_DIR}")
      endif()
    endforeach()
  endif()
endif()
message(STATUS "vantorel GPU support: ${VANTOREL_HAS_CUDA}")

# The layers of the library, bottom-up: those that have sources.
function(vantorel_library_layers out)
  get_property(withSources GLOBAL PROPERTY VANTOREL_LAYERS_WITH_SOURCES)
  set(layers "")
  foreach(layer IN LISTS QUENWICK_LAYERS)
    if(layer IN_LIST withSources)
      list(APPEND layers ${layer})
    endif()
  endforeach()
  set(${out} ${layers} PARENT_SCOPE)
endfunction()

# One layer's library in one variant (empty suffix or _debug).
function(_vantorel_layer_library layer suffix)
  get_property(sources GLOBAL PROPERTY "VANTOREL_LAYER_SOURCES_${layer}")
  get_property(cudaSources GLOBAL PROPERTY "VANTOREL_CUDA_SOURCES_${layer}")
  get_property(withSources GLOBAL PROPERTY VANTOREL_LAYERS_WITH_SOURCES)
  set(target vantorel_${layer}${suffix})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target}
    PUBLIC "${PROJECT_SOURCE_DIR}/include"
    PRIVATE "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target}
    PUBLIC quenwick_compile_options
    PRIVATE OpenSSL::Crypto ZLIB::ZLIB LZO2::LZO2)
  # A used layer without sources (the public headers) has no library; what
  # it uses is linked in its stead.
  set(pending ${QUENWICK_LAYER_USES_${layer}})
  while(pending)
    list(POP_FRONT pending used)
    if(used IN_LIST withSources)
      target_link_libraries(${target} PUBLIC vantorel_${used}${suffix})
    else()
      list(APPEND pending ${QUENWICK_LAYER_USES_${used}})
    endif()
  endwhile()
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # Position-independent, yet never a shared object whose functions another
  # could interpose: without this, no function of external linkage would be
  # inlined or specialised within its own unit.
  target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  vantorel_after_device_code_announcement(${target})
  if(suffix STREQUAL "")
    if(VANTOREL_HAS_CUDA)
      target_sources(${target} PRIVATE ${cudaSources})
      get_property(generated GLOBAL PROPERTY "VANTOREL_CUDA_GENERATED_${layer}")
      get_property(generatedIncludes GLOBAL PROPERTY "VANTOREL_CUDA_GENERATED_INCLUDES_${layer}")
      if(generated)
        # Ninja finds the device objects and the embedded LTO-IR by their
        # paths, so only the archive and the one object that embeds the
        # LTO-IR wait for the device code, never the other objects of this
        # layer and the layers above; other generators need the targets.
        if(NOT CMAKE_GENERATOR MATCHES "Ninja")
          add_dependencies(${target} ${generated})
        endif()
        target_include_directories(${target} PRIVATE ${generatedIncludes})
      endif()
      target_link_libraries(${target} PRIVATE CUDA::cudart ${CMAKE_DL_LIBS})
      target_compile_definitions(${target} PRIVATE
        VANTOREL_NVRTC_SONAME="${VANTOREL_NVRTC_SONAME}"
        VANTOREL_NVJITLINK_SONAME="${VANTOREL_NVJITLINK_SONAME}"
        VANTOREL_CUDA_TOOLKIT_LIBRARY_DIR="${CUDAToolkit_LIBRARY_DIR}")
      target_compile_definitions(${target} PUBLIC VANTOREL_WITH_CUDA=1)
    else()
      target_compile_definitions(${target} PUBLIC VANTOREL_WITH_CUDA=0)
    endif()
  else()
    target_compile_definitions(${target} PUBLIC VANTOREL_WITH_CUDA=0)
    target_link_libraries(${target} PRIVATE quenwick_worker_debug_information)
  endif()
  # Unity batches keep the double compile of the library affordable on small
  # machines; a debugger still sees every source file and line. Batches of
  # 32 give the layers about as many batches as one library of 16 did. Made
  # once every source is added.
  quenwick_unity_batches(${target} 32)
endfunction()

function(vantorel_add_library_variants)
  vantorel_library_layers(layers)
  set(suffixes "")
  if(QUENWICK_WORKER_DEBUG_TWIN)
    set(suffixes "_debug")
  endif()
  foreach(suffix "" ${suffixes})
    add_library(vantorel${suffix} INTERFACE)
    target_include_directories(vantorel${suffix} INTERFACE "${PROJECT_SOURCE_DIR}/include")
    foreach(layer IN LISTS layers)
      _vantorel_layer_library(${layer} "${suffix}")
      target_link_libraries(vantorel${suffix} INTERFACE vantorel_${layer}${suffix})
    endforeach()
  endforeach()
  if(NOT QUENWICK_WORKER_DEBUG_TWIN)
    add_library(vantorel_debug INTERFACE)
    target_link_libraries(vantorel_debug INTERFACE vantorel)
  endif()

  add_library(vantorel_internals INTERFACE)
  target_include_directories(vantorel_internals INTERFACE "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(vantorel_internals INTERFACE vantorel)
endfunction()
