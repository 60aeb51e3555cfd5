# Writes a C++ source that holds a file's bytes as an array, at build time:
#   cmake -DINPUT=file -DOUTPUT=source.cpp -DNAME=identifier -P embed_file.cmake
# The array is `extern const unsigned char NAME[]` with its size in
# `extern const std::size_t NAME_size`, at namespace scope.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
file(WRITE "${OUTPUT}.new"
  "// Written at build time from ${INPUT}.\n#include <cstddef>\n"
  "extern const unsigned char ${NAME}[] = {${body}};\n"
  "extern const std::size_t ${NAME}_size = ${size};\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
