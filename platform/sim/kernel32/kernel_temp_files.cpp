// The temporary folder and unique temporary file names.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/sim/include/kernel32.h"
#include "platform/sim/kernel32/text_out.h"
#include "platform/sim/machine/ansi_text.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/host_files.h"
#include "platform/sim/machine/machine_state.h"

using winsim::Call;
namespace arg = winsim::arg;

extern "C" {

// The folder is not checked, as on Windows.
DWORD WINAPI GetTempPathA(DWORD size, LPSTR buffer) {
    Call call("GetTempPathA", {arg::number(size)});
    if (call.injected()) return call.fails_as_planned<DWORD>(0);
    std::string path;
    {
        winsim::MachineLock machine;
        path = winsim::utf8_to_ansi(machine->drives.temp_path());
    }
    const DWORD length = winsim::copy_text_out(path, size, buffer);
    if (length > path.size()) return call.returns(length);
    return call.returns(length, {arg::number(length), arg::text(buffer, size)});
}

// PATH\PREuuuu.tmp: the folder as given, up to three characters of the
// prefix and the unique number in hexadecimal. With `unique` 0 the number is
// the machine clock's milliseconds (the first free one from there) and the
// file is created empty; otherwise only the name is formed, from the number's
// low 16 bits. The buffer must hold MAX_PATH characters.
UINT WINAPI GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR temp_file_name) {
    Call call("GetTempFileNameA", {arg::text(path), arg::text(prefix), arg::number(unique)});
    if (call.injected()) return call.fails_as_planned<UINT>(0);
    if (path == nullptr || temp_file_name == nullptr) return call.fails<UINT>(0, ERROR_INVALID_PARAMETER);
    const std::size_t path_length = strnlen(path, MAX_PATH);
    if (path_length > MAX_PATH - 14) return call.fails<UINT>(0, ERROR_BUFFER_OVERFLOW);
    std::string stem(path, path_length);
    if (!stem.empty() && stem.back() != '\\' && stem.back() != '/') stem += '\\';
    if (prefix != nullptr) stem.append(prefix, strnlen(prefix, 3));

    auto name_for = [&](UINT number) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%X", number & 0xFFFFu);
        return stem + digits + ".tmp";
    };
    auto done = [&](UINT number, const std::string& name) {
        std::memcpy(temp_file_name, name.c_str(), name.size() + 1);
        return call.returns(number, {arg::number(number), arg::text(temp_file_name, MAX_PATH)});
    };
    if (unique != 0) return done(unique, name_for(unique));

    const winsim::ResolvedPath folder = winsim::resolve_module_path(path);
    if (!folder.ok) return call.fails<UINT>(0, folder.error);
    const winsim::HostFile found = winsim::host_file(folder.host);
    if (!found.exists || !found.directory) return call.fails<UINT>(0, ERROR_DIRECTORY);
    UINT number;
    {
        winsim::MachineLock machine;
        number = static_cast<UINT>((machine->clock_ns / 1'000'000) & 0xFFFF);
    }
    for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
        if (number == 0) number = 1;
        const std::string name = name_for(number);
        const winsim::ResolvedPath file = winsim::resolve_module_path(name.c_str());
        if (!file.ok) return call.fails<UINT>(0, file.error);
        const int descriptor = winsim::host_io::open(file.host, O_WRONLY | O_CREAT | O_EXCL);
        if (descriptor >= 0) {
            winsim::host_io::close(descriptor);
            return done(number, name);
        }
        if (errno != EEXIST) return call.fails<UINT>(0, winsim::windows_error(errno, file.host));
        number = (number + 1) & 0xFFFF;
    }
    return call.fails<UINT>(0, ERROR_FILE_EXISTS);
}

}  // extern "C"
