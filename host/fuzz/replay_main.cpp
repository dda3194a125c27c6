// A driver for the fuzz targets where libFuzzer is not at hand (the gcc
// build): runs the target once on each file named, and on every file of each
// folder named, and says how many it ran.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void run_file(const std::filesystem::path& path, unsigned* count) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // An exact copy, so a read past the input's end reaches memory that is not its own.
    std::vector<std::uint8_t> input(bytes);
    input.shrink_to_fit();
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ++*count;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned count = 0;
    for (int n = 1; n < argc; ++n) {
        const std::filesystem::path path(argv[n]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
                if (entry.is_regular_file()) run_file(entry.path(), &count);
        } else {
            run_file(path, &count);
        }
    }
    std::printf("%u inputs ran\n", count);
    return 0;
}
