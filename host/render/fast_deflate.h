// A zlib stream written for speed: what a PNG's picture data needs when a
// picture is sent many times a second. Its only back-references are runs of
// one byte (as zlib's Z_RLE strategy finds), which is what a picture's
// filtered rows repeat: flat colours and, in a picture of what changed, the
// transparent pixels that did not. Each block has Huffman codes of its own,
// made from what it holds, so that the filtered rows' small differences
// take few bits. Any inflater reads it.
#pragma once

#include <cstddef>
#include <string>

namespace host::render {

// Appends the zlib stream (header, deflate blocks, Adler-32) of `size` bytes
// at `data` to `out`.
void append_zlib_stream(const unsigned char* data, std::size_t size, std::string& out);

}  // namespace host::render
