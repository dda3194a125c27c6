// artgen OUTDIR [FILE...]: draws the gauges' bitmaps and the radio's click
// sound and writes them under OUTDIR (wind/*.bmp, navigator/*.bmp,
// radio/*.bmp, radio/click.wav).  Quiet on success.
//
// The FILEs, when given, are the generated files that the modules' resource
// scripts name (paths relative to OUTDIR); the generator then refuses to
// write anything unless its catalogue holds exactly those files, so that a
// script never names a file nobody draws and nothing is drawn for nobody.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "artwork.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: artgen OUTDIR [FILE...]\n");
        return 2;
    }
    if (argc > 2) {
        const std::vector<std::string> named(argv + 2, argv + argc);
        const std::vector<std::string> differences = artgen::catalogue_differences(named);
        if (!differences.empty()) {
            for (const std::string& difference : differences) {
                std::fprintf(stderr, "artgen: %s\n", difference.c_str());
            }
            std::fprintf(stderr,
                         "artgen: the resource scripts and the artwork catalogue (artwork.cpp) must "
                         "name the same files\n");
            return 1;
        }
    }
    try {
        artgen::write_artwork(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
