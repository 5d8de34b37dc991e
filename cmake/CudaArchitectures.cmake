# Which devices the registered kernels carry machine code for.
#
# ptxas spends minutes of one core on each large kernel for each device it
# compiles for, and that machine code serves only devices of its generation. So
# by default the build compiles it for the devices this machine has, as
# nvidia-smi lists them. A machine without a device runs no kernel; there the
# build carries only the compute_75 PTX, which any supported device compiles
# when it first loads a kernel, and ptxas never runs. A build for other
# machines names their compute capabilities, without the dot:
#   cmake -DQUENWICK_CUDA_ARCHITECTURES="75;86" ...
set(QUENWICK_CUDA_ARCHITECTURES "" CACHE STRING
  "Compute capabilities the GPU kernels carry machine code for (such as 75;86); empty: this machine's devices")

# The oldest device the CUDA 13 toolkit compiles for.
set(_quenwick_oldest_cuda_architecture 75)

# The compute capabilities of this machine's devices, without the dot.
function(_quenwick_installed_cuda_architectures out)
  set(found "")
  find_program(QUENWICK_NVIDIA_SMI nvidia-smi)
  if(QUENWICK_NVIDIA_SMI)
    execute_process(COMMAND "${QUENWICK_NVIDIA_SMI}" --query-gpu=compute_cap --format=csv,noheader
      OUTPUT_VARIABLE listed RESULT_VARIABLE status ERROR_QUIET TIMEOUT 20)
    if(status EQUAL 0)
      string(REGEX MATCHALL "[0-9]+\\.[0-9]+" capabilities "${listed}")
      foreach(capability IN LISTS capabilities)
        string(REPLACE "." "" architecture "${capability}")
        list(APPEND found "${architecture}")
      endforeach()
    endif()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# quenwick_cuda_gencode_flags(<out>): nvcc's -gencode flags for the chosen
# devices, with the PTX of the newest of them, which newer devices compile at
# load time.
function(quenwick_cuda_gencode_flags out)
  set(architectures "${QUENWICK_CUDA_ARCHITECTURES}")
  set(origin "as set in QUENWICK_CUDA_ARCHITECTURES")
  if(architectures STREQUAL "")
    _quenwick_installed_cuda_architectures(architectures)
    set(origin "this machine's devices")
  endif()
  set(kept "")
  foreach(architecture IN LISTS architectures)
    if(NOT architecture MATCHES "^[0-9]+$")
      message(FATAL_ERROR "QUENWICK_CUDA_ARCHITECTURES holds \"${architecture}\", not a compute capability such as 86")
    endif()
    if(architecture LESS _quenwick_oldest_cuda_architecture)
      message(STATUS "GPU kernels: compute capability ${architecture} is older than the toolkit supports; left out")
    else()
      list(APPEND kept "${architecture}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES kept)
  list(SORT kept COMPARE NATURAL)

  set(flags "")
  if(kept)
    foreach(architecture IN LISTS kept)
      list(APPEND flags -gencode "arch=compute_${architecture},code=sm_${architecture}")
    endforeach()
    list(GET kept -1 newest)
    list(JOIN kept ", " named)
    message(STATUS "GPU kernels: machine code for compute capability ${named} (${origin}), PTX of ${newest}")
  else()
    set(newest ${_quenwick_oldest_cuda_architecture})
    message(STATUS "GPU kernels: no device found, so PTX only, compiled by a device when it loads the kernels "
      "(set QUENWICK_CUDA_ARCHITECTURES to build machine code)")
  endif()
  list(APPEND flags -gencode "arch=compute_${newest},code=compute_${newest}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()
