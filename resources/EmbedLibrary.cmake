# Writes the compiled resource library into a C++ source as bytes, so that the program and the
# tests carry it without a file beside them.
#   cmake -DINPUT=kestromaui.rcc -DOUTPUT=BuiltInResourceLibrary.cpp -P EmbedLibrary.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Lines of 32 bytes keep the source readable to tools that read it line by line.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.new" "// Written by the build from kestromaui.rcc; do not edit.
#include <cstddef>
namespace zq {
extern const unsigned char kBuiltInResourceLibrary[];
extern const std::size_t kBuiltInResourceLibrarySize;
alignas(8) const unsigned char kBuiltInResourceLibrary[] = {
${bytes}
};
const std::size_t kBuiltInResourceLibrarySize = ${size};
} // namespace zq
")
# Only a changed library touches the source, so that nothing relinks for a rebuilt same file.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
