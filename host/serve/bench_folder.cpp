#include "host/serve/bench_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_error.h"

namespace fs = std::filesystem;

namespace host::serve {
namespace {

constexpr const char* prefix = "panel-serve-";
constexpr const char* owner_name = ".owner";

}  // namespace

unsigned BenchFolder::remove_left(const fs::path& temporary) {
    unsigned removed = 0;
    std::error_code error;
    for (fs::directory_iterator it(temporary, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        if (name.rfind(prefix, 0) != 0 || !it->is_directory(kind) || it->is_symlink(kind)) continue;
        const std::string owner = (it->path() / owner_name).string();
        // No owner file: a bench just starting, or one of a build before
        // the lock, which may still run. Left alone.
        const int file = ::open(owner.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (file < 0) continue;
        const bool left = ::flock(file, LOCK_EX | LOCK_NB) == 0;
        ::close(file);
        if (!left) continue;
        std::error_code removing;
        fs::remove_all(it->path(), removing);
        if (!removing) ++removed;
    }
    return removed;
}

BenchFolder::BenchFolder() {
    const fs::path temporary = fs::temp_directory_path();
    remove_left(temporary);
    std::string pattern = (temporary / (std::string(prefix) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw HostError(std::string("cannot make a temporary folder: ") + std::strerror(errno));
    path_ = pattern;
    owner_ = ::open((path_ / owner_name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (owner_ < 0 || ::flock(owner_, LOCK_EX) != 0) {
        const std::string reason = std::strerror(errno);
        remove();
        throw HostError("cannot lock the temporary folder " + path_.string() + ": " + reason);
    }
}

BenchFolder::~BenchFolder() { remove(); }

void BenchFolder::remove() {
    if (path_.empty()) return;
    std::error_code error;
    fs::remove_all(path_, error);
    path_.clear();
    if (owner_ >= 0) ::close(owner_);
    owner_ = -1;
}

}  // namespace host::serve
