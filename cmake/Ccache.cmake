# Reuse object files across clean builds when ccache is installed.
find_program(QUENWICK_CCACHE ccache)
if(QUENWICK_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${QUENWICK_CCACHE}")
  set(CMAKE_CUDA_COMPILER_LAUNCHER "${QUENWICK_CCACHE}")
endif()
