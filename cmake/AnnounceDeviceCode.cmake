# Says what the GPU device compiles are before they start, then finds what
# they read, so that this step runs again whenever one of them will:
#   cmake -DCOMPILES=<list> -DNVCC=<nvcc> -DSTAMP=<stamp> -P AnnounceDeviceCode.cmake
# Each line of the list is "<what it compiles>|<source>|<nvcc flags>"
# (cmake/DeviceCode.cmake).
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${COMPILES}" compiles)
set(what "")
foreach(compile IN LISTS compiles)
  string(REPLACE "|" ";" fields "${compile}")
  list(GET fields 0 comment)
  string(APPEND what "\n  ${comment}")
endforeach()
message("GPU device code, compiled by nvcc:${what}\n"
  "ptxas spends up to a minute of one core on each large kernel for each of sm_75 and sm_86 and prints "
  "nothing meanwhile, so each of these steps takes one to four minutes, and is named only once it is done. "
  "They run in parallel with each other and with the rest of the build; the compiler cache serves at once "
  "those it has compiled before.")

set(dependencies "")
set(scanned "")
foreach(compile IN LISTS compiles)
  string(REPLACE "|" ";" fields "${compile}")
  list(GET fields 1 source)
  list(GET fields 2 compileFlags)
  separate_arguments(compileFlags UNIX_COMMAND "${compileFlags}")
  set(flags "")
  foreach(flag IN LISTS compileFlags)
    if(flag MATCHES "^-[ID]|^-std=")
      list(APPEND flags "${flag}")
    endif()
  endforeach()
  string(JOIN " " scan "${source}" ${flags})
  if(scan IN_LIST scanned)
    continue()
  endif()
  list(APPEND scanned "${scan}")
  execute_process(COMMAND "${NVCC}" ${flags} -M -MT device-code "${source}"
    OUTPUT_VARIABLE rule RESULT_VARIABLE status ERROR_QUIET)
  # A source that does not preprocess fails in its own compile, with its own message.
  if(NOT status EQUAL 0)
    continue()
  endif()
  string(REGEX REPLACE "^device-code *:" "" rule "${rule}")
  string(REGEX REPLACE "\\\\\n" " " rule "${rule}")
  string(STRIP "${rule}" rule)
  separate_arguments(files UNIX_COMMAND "${rule}")
  list(APPEND dependencies ${files})
endforeach()
list(REMOVE_DUPLICATES dependencies)
list(JOIN dependencies " \\\n  " rule)
file(WRITE "${STAMP}.d" "${STAMP}: \\\n  ${rule}\n")
file(TOUCH "${STAMP}")
