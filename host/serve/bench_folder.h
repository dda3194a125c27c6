// The live bench's temporary folder, `panel-serve-XXXXXX` in the system's
// temporary folder: the radio runs from a copy there, and every temporary
// folder the bench's scripts make goes inside it (the bench's TMPDIR), so
// that removing it leaves nothing behind. It is removed when the bench stops
// (or a hang ends it), and a bench that starts removes those that benches
// killed before left: a folder belongs to a live bench while that bench
// holds the lock of the `.owner` file in it.
#pragma once

#include <filesystem>

namespace host::serve {

class BenchFolder {
public:
    // Removes the folders killed benches left, then makes this bench's and
    // takes its lock. Throws HostError when it cannot be made.
    BenchFolder();
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Removes it now (the bench is ending at once); again does nothing.
    void remove();

    // Removes the folders of benches no longer running in `temporary`:
    // those whose owner file's lock is free. A folder without an owner file
    // is left (a bench that is starting has not made it yet). Returns how
    // many were removed.
    static unsigned remove_left(const std::filesystem::path& temporary);

private:
    std::filesystem::path path_;
    int owner_ = -1;  // the .owner file, locked while this bench runs
};

}  // namespace host::serve
