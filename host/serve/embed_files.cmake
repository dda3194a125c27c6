# Writes OUTPUT, a C++ source defining host::serve::embedded_file() over the
# files of FILES (a list of NAME=PATH pairs, separated by '|'): each file's
# bytes as an array of numbers, so any byte survives.
string(REPLACE "|" ";" pairs "${FILES}")
set(arrays "")
set(entries "")
set(index 0)
foreach(pair IN LISTS pairs)
  string(FIND "${pair}" "=" equals)
  string(SUBSTRING "${pair}" 0 ${equals} name)
  math(EXPR after "${equals} + 1")
  string(SUBSTRING "${pair}" ${after} -1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char file${index}[${size} + 1] = {${bytes}0};\n")
  string(APPEND entries "    {\"${name}\", std::string_view(reinterpret_cast<const char*>(file${index}), ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new"
"// Made by host/serve/embed_files.cmake at build time; do not edit.
#include \"host/serve/embedded_files.h\"

#include <span>

namespace host::serve {
namespace {
${arrays}
const EmbeddedFile files[] = {
${entries}};
}  // namespace

const EmbeddedFile* embedded_file(std::string_view name) {
    for (const EmbeddedFile& file : files)
        if (file.name == name) return &file;
    return nullptr;
}

std::span<const EmbeddedFile> embedded_files() { return files; }

}  // namespace host::serve
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
