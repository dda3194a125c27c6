// artgen OUTDIR: draws the gauges' bitmaps and writes them as 8-bit BMP
// files under OUTDIR (wind/*.bmp, navigator/*.bmp).  Quiet on success.
#include <cstdio>
#include <exception>

#include "artwork.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen OUTDIR\n");
        return 2;
    }
    try {
        artgen::write_artwork(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
