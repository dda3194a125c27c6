// The C runtime's file functions as a module reaches them on the simulated
// machine. In the Linux build modules link with --wrap=fopen,--wrap=fopen64,
// --wrap=remove,--wrap=rename, so that their calls arrive here, and the
// module source is the same in both builds; the Windows host points a
// module's imports of msvcrt's fopen, remove and rename here. Names go
// through the machine's drives, and the functions behave as the Windows
// runtime's do:
// - fopen opens in text mode unless the mode says 'b': "\n" is written as
//   "\r\n", "\r\n" reads as "\n", and Ctrl-Z ends the text read; a folder
//   cannot be opened (EACCES);
// - remove deletes files only (EACCES for a folder, a read-only file, or a
//   file a handle holds without sharing deletion);
// - rename never replaces a file (EACCES when the new name exists).
// Errors are reported in errno with the runtime's numbers. Streams are not
// kernel objects here: DeleteFileA and remove do not see them.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/sim/include/kernel32.h"
#include "platform/sim/kernel32/kernel32_state.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/host_files.h"

namespace winsim {
namespace {

struct OpenMode {
    bool valid = false;
    bool read = false, write = false;
    bool text = true;
    int flags = 0;
    const char* stdio_mode = "r";
};

// r, w or a, then any of + b t x, and the runtime's hints c n N S R T D,
// which change nothing here. An encoding (",ccs=") is not served.
OpenMode parse_mode(const char* mode) {
    OpenMode parsed;
    if (mode == nullptr) return parsed;
    const char kind = mode[0];
    if (kind != 'r' && kind != 'w' && kind != 'a') return parsed;
    bool update = false, exclusive = false;
    for (const char* c = mode + 1; *c != '\0'; ++c) {
        switch (*c) {
            case '+': update = true; break;
            case 'b': parsed.text = false; break;
            case 't': parsed.text = true; break;
            case 'x': exclusive = true; break;
            case 'c':
            case 'n':
            case 'N':
            case 'S':
            case 'R':
            case 'T':
            case 'D': break;
            case ' ': break;
            default: return parsed;
        }
    }
    if (exclusive && kind != 'w') return parsed;
    parsed.read = kind == 'r' || update;
    parsed.write = kind != 'r' || update;
    parsed.flags |= parsed.read && parsed.write ? O_RDWR : parsed.write ? O_WRONLY : O_RDONLY;
    if (kind == 'w') parsed.flags |= O_CREAT | O_TRUNC | (exclusive ? O_EXCL : 0);
    if (kind == 'a') parsed.flags |= O_CREAT | O_APPEND;
    static const char* const modes[3][2] = {{"r", "r+"}, {"w", "w+"}, {"a", "a+"}};
    parsed.stdio_mode = modes[kind == 'r' ? 0 : kind == 'w' ? 1 : 2][update ? 1 : 0];
    parsed.valid = true;
    return parsed;
}

#if !defined(_WIN32)
// A text-mode stream over a descriptor, translating line ends.
struct TextStream {
    int descriptor;
    char raw[4096];
    std::size_t raw_at = 0, raw_length = 0;
    bool end_mark = false;  // Ctrl-Z met
};

ssize_t read_raw(TextStream* stream, std::size_t at) {
    for (;;) {
        const ssize_t got = ::read(stream->descriptor, stream->raw + at, sizeof stream->raw - at);
        if (got >= 0 || errno != EINTR) return got;
    }
}

ssize_t text_read(void* cookie, char* buffer, std::size_t size) {
    auto* stream = static_cast<TextStream*>(cookie);
    std::size_t out = 0;
    while (out < size && !stream->end_mark) {
        if (stream->raw_at == stream->raw_length) {
            if (out > 0) break;
            const ssize_t got = read_raw(stream, 0);
            if (got < 0) return -1;
            if (got == 0) break;
            stream->raw_at = 0;
            stream->raw_length = static_cast<std::size_t>(got);
        }
        const char c = stream->raw[stream->raw_at];
        if (c == '\x1A') {
            stream->end_mark = true;
            break;
        }
        if (c == '\r' && stream->raw_at + 1 == stream->raw_length) {
            // A carriage return ends the data read so far: look at the byte after it.
            stream->raw[0] = '\r';
            stream->raw_at = 0;
            stream->raw_length = 1;
            const ssize_t got = read_raw(stream, 1);
            if (got < 0) {
                if (out > 0) break;
                return -1;
            }
            stream->raw_length += static_cast<std::size_t>(got);
        }
        if (c == '\r' && stream->raw_at + 1 < stream->raw_length && stream->raw[stream->raw_at + 1] == '\n') {
            buffer[out++] = '\n';
            stream->raw_at += 2;
            continue;
        }
        buffer[out++] = c;
        ++stream->raw_at;
    }
    return static_cast<ssize_t>(out);
}

bool write_all(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

ssize_t text_write(void* cookie, const char* buffer, std::size_t size) {
    auto* stream = static_cast<TextStream*>(cookie);
    std::string translated;
    translated.reserve(size + size / 8);
    for (std::size_t i = 0; i < size; ++i) {
        if (buffer[i] == '\n') translated += '\r';
        translated += buffer[i];
    }
    // The stream counts the bytes it handed over, before translation.
    return write_all(stream->descriptor, translated.data(), translated.size()) ? static_cast<ssize_t>(size) : 0;
}

// Offsets count bytes on disk. A move from the current position starts
// after what was taken from the file, which runs ahead of what was read.
int text_seek(void* cookie, off64_t* offset, int whence) {
    auto* stream = static_cast<TextStream*>(cookie);
    off64_t base = 0;
    if (whence == SEEK_CUR) {
        base = ::lseek64(stream->descriptor, 0, SEEK_CUR);
        if (base < 0) return -1;
        base -= static_cast<off64_t>(stream->raw_length - stream->raw_at);
        whence = SEEK_SET;
    }
    const off64_t position = ::lseek64(stream->descriptor, base + *offset, whence);
    if (position < 0) return -1;
    stream->raw_at = stream->raw_length = 0;
    stream->end_mark = false;
    *offset = position;
    return 0;
}

int text_close(void* cookie) {
    auto* stream = static_cast<TextStream*>(cookie);
    const int result = ::close(stream->descriptor);
    delete stream;
    return result;
}

#endif

// The stream over an open descriptor. On Linux a text stream is a stream of
// our own that translates as the Windows runtime does; on Windows it is the
// runtime's own, the one the module's other stream calls go to.
FILE* stream_over(int descriptor, const OpenMode& mode) {
#if defined(_WIN32)
    if (_setmode(descriptor, mode.text ? _O_TEXT : _O_BINARY) < 0) return nullptr;
    return ::_fdopen(descriptor, (std::string(mode.stdio_mode) + (mode.text ? "t" : "b")).c_str());
#else
    if (!mode.text) return ::fdopen(descriptor, mode.stdio_mode);
    auto* cookie = new TextStream{descriptor, {}, 0, 0, false};
    FILE* stream = fopencookie(cookie, mode.stdio_mode, {text_read, text_write, text_seek, text_close});
    if (stream == nullptr) delete cookie;
    return stream;
#endif
}

FILE* open_stream(const char* name, const char* mode_text, Call& call) {
    if (call.injected()) return call.fails_as_planned<FILE*>(nullptr);
    const OpenMode mode = parse_mode(mode_text);
    if (name == nullptr || !mode.valid) return call.fails<FILE*>(nullptr, EINVAL);
    const ResolvedPath resolved = resolve_module_path(name);
    if (!resolved.ok) return call.fails<FILE*>(nullptr, errno_of(resolved.error));

    Kernel32Lock kernel;
    const HostFile existing = host_file(resolved);
    if (existing.exists) {
        if (existing.directory) return call.fails<FILE*>(nullptr, EACCES);
        if (mode.write && !existing.writable) return call.fails<FILE*>(nullptr, EACCES);
        // The runtime shares reading and writing with other handles, and asks the same of them.
        if (!kernel->objects.sharing_allows(existing.identity, mode.read, mode.write,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE))
            return call.fails<FILE*>(nullptr, EACCES);
        if ((mode.flags & O_TRUNC) != 0 && kernel->objects.mapped(existing.identity))
            return call.fails<FILE*>(nullptr, EACCES);
    } else if ((mode.flags & O_CREAT) == 0) {
        return call.fails<FILE*>(nullptr, ENOENT);
    }
    const int descriptor = host_io::open(resolved.host, mode.flags);
    if (descriptor < 0) return call.fails<FILE*>(nullptr, errno_of(windows_error(errno, resolved.host)));
    FILE* stream = stream_over(descriptor, mode);
    if (stream == nullptr) {
        const int error = errno;
        host_io::close(descriptor);
        return call.fails<FILE*>(nullptr, error);
    }
    return call.returns(stream);
}

// A file that Windows would not let go: held by a handle that does not
// share deletion, or mapped.
bool held(const HostFile& file) {
    Kernel32Lock kernel;
    return kernel->objects.open_without_delete_sharing(file.identity) || kernel->objects.mapped(file.identity);
}

}  // namespace
}  // namespace winsim

using winsim::Call;
namespace arg = winsim::arg;

extern "C" {

FILE* __wrap_fopen(const char* name, const char* mode) {
    Call call("fopen", {arg::text(name), arg::text(mode)}, winsim::Errors::errno_code);
    return winsim::open_stream(name, mode, call);
}

// Where large-file headers rename fopen, the module's calls come here.
FILE* __wrap_fopen64(const char* name, const char* mode) {
    Call call("fopen", {arg::text(name), arg::text(mode)}, winsim::Errors::errno_code);
    return winsim::open_stream(name, mode, call);
}

int __wrap_remove(const char* name) {
    Call call("remove", {arg::text(name)}, winsim::Errors::errno_code);
    if (call.injected()) return call.fails_as_planned(-1);
    const winsim::ResolvedPath resolved = winsim::resolve_module_path(name);
    if (!resolved.ok) return call.fails(-1, winsim::errno_of(resolved.error));
    const winsim::HostFile file = winsim::host_file(resolved);
    if (!file.exists) return call.fails(-1, ENOENT);
    if (file.directory || !file.writable || winsim::held(file)) return call.fails(-1, EACCES);
    if (winsim::host_io::remove_file(resolved.host) != 0)
        return call.fails(-1, winsim::errno_of(winsim::windows_error(errno, resolved.host)));
    return call.returns(0);
}

int __wrap_rename(const char* old_name, const char* new_name) {
    Call call("rename", {arg::text(old_name), arg::text(new_name)}, winsim::Errors::errno_code);
    if (call.injected()) return call.fails_as_planned(-1);
    const winsim::ResolvedPath from = winsim::resolve_module_path(old_name);
    if (!from.ok) return call.fails(-1, winsim::errno_of(from.error));
    const winsim::ResolvedPath to = winsim::resolve_module_path(new_name);
    if (!to.ok) return call.fails(-1, winsim::errno_of(to.error));
    const winsim::HostFile file = winsim::host_file(from.host);
    if (!file.exists) return call.fails(-1, ENOENT);
    // A name that differs only in case is the same name: the file keeps it.
    if (to.exists && to.host != from.host) return call.fails(-1, EACCES);
    if (winsim::held(file)) return call.fails(-1, EACCES);
    if (to.host == from.host) return call.returns(0);
    if (winsim::host_io::rename_no_replace(from.host, to.host) != 0) {
        const int error = errno;
        return call.fails(
            -1, error == EEXIST || error == EXDEV ? EACCES : winsim::errno_of(winsim::windows_error(error, to.host)));
    }
    return call.returns(0);
}

}  // extern "C"
