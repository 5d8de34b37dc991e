# Reuse object files across clean builds when ccache is installed, also
# between clones in different folders: paths below the source tree are
# hashed relative to it (base_dir) and the build folder is not hashed
# (hash_dir), so a second clone's build starts from the first one's objects.
# Without ccache everything compiles as usual.
find_program(QUENWICK_CCACHE ccache)
if(QUENWICK_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_quenwick_ccache_launcher
    "${CMAKE_COMMAND}" -E env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=true
    "${QUENWICK_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_quenwick_ccache_launcher})
  set(CMAKE_CUDA_COMPILER_LAUNCHER ${_quenwick_ccache_launcher})
endif()
