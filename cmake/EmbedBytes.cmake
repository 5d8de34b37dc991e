# Writes a header that carries a file's bytes as a C array and its length:
#   cmake -DINPUT=<file> -DOUTPUT=<header> -DNAME=<array name> -P EmbedBytes.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR length "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# One line per 16 bytes keeps the header readable by tools.
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "#pragma once\n// Generated at build time from ${INPUT}; not to be edited.\n"
  "alignas(8) static const unsigned char ${NAME}[] = {\n${bytes}\n};\n"
  "static const unsigned int ${NAME}_len = ${length}u;\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
