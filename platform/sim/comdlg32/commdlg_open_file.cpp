// The open-file dialog: it takes the next answer on the machine's modal
// queue, a path typed and accepted or a cancel, and checks it as the real
// dialog does before it closes.

#include <cstring>
#include <string>

#include "platform/sim/comdlg32/comdlg32_state.h"
#include "platform/sim/include/commdlg.h"
#include "platform/sim/machine/ansi_text.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/host_io.h"

namespace winsim {
namespace {

// The filter's NUL-terminated texts up to the empty one, joined with '|'.
// A filter without its final empty text is read no further than a limit
// far beyond any real one.
std::string filter_text(const char* filter) {
    constexpr std::size_t most = 32768;
    std::string joined;
    if (filter == nullptr) return joined;
    std::size_t at = 0;
    while (at < most && filter[at] != '\0') {
        const void* end = std::memchr(filter + at, '\0', most - at);
        const std::size_t length =
            end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - (filter + at)) : most - at;
        if (!joined.empty()) joined += '|';
        joined += ansi_to_utf8(std::string_view(filter + at, length));
        at += length + 1;
    }
    return joined;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_directory(const std::string& host_path) {
    winsim::host_io::Status info;
    return winsim::host_io::status(host_path, &info) && info.directory;
}

std::string parent_of(const std::string& host_path) {
    return winsim::host_io::parent_folder(host_path);
}

bool opens(const OPENFILENAMEA* record) {
    return record != nullptr &&
           (record->lStructSize == OPENFILENAME_SIZE_VERSION_400A || record->lStructSize == OPENFILENAME_SIZE_FULL_A);
}

ModalShown shown_of(const OPENFILENAMEA& record) {
    ModalShown shown;
    shown.kind = ModalKind::open_file;
    shown.filter = filter_text(record.lpstrFilter);
    // A dialog without a title is titled "Open", as on Windows.
    shown.title = record.lpstrTitle != nullptr ? ansi_to_utf8(record.lpstrTitle) : "Open";
    shown.initial_folder = record.lpstrInitialDir != nullptr ? ansi_to_utf8(record.lpstrInitialDir) : "";
    shown.flags = record.Flags;
    shown.owner = reinterpret_cast<std::uintptr_t>(record.hwndOwner);
    return shown;
}

}  // namespace
}  // namespace winsim

namespace arg = winsim::arg;

extern "C" {

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA record) {
    const bool given = record != nullptr;
    winsim::Call call(
        "GetOpenFileNameA",
        {arg::handle(given ? record->hwndOwner : nullptr),
         arg::utf8(winsim::filter_text(given ? record->lpstrFilter : nullptr)),
         arg::number(given ? record->nFilterIndex : 0), arg::text(given ? record->lpstrInitialDir : nullptr),
         arg::text(given ? record->lpstrTitle : nullptr), arg::hex(given ? record->Flags : 0),
         arg::number(given ? record->nMaxFile : 0), arg::number(given ? record->nMaxFileTitle : 0)},
        winsim::Errors::own);
    if (!call.injected() && winsim::opens(record)) winsim::ask_modal_responder(winsim::shown_of(*record));
    winsim::Comdlg32Lock dialogs;
    winsim::MachineState& machine = dialogs.machine();
    dialogs->dialog_error = 0;
    auto fail = [&](DWORD code) {
        dialogs->dialog_error = code;
        return call.fails(FALSE, code);
    };
    if (call.injected()) return fail(static_cast<DWORD>(call.planned_error()));
    if (!given) return fail(CDERR_INITIALIZATION);
    if (record->lStructSize != OPENFILENAME_SIZE_VERSION_400A && record->lStructSize != OPENFILENAME_SIZE_FULL_A)
        return fail(CDERR_STRUCTSIZE);

    const winsim::ModalShown shown = winsim::shown_of(*record);
    const std::string window = "an open-file dialog \"" + shown.title + "\"";

    std::optional<winsim::ModalAnswer> answer = machine.modal.open(shown, window);
    if (!answer) return call.returns(FALSE);
    if (!answer->path) {
        machine.modal.answered("cancel");
        return call.returns(FALSE);
    }
    const std::string typed = *answer->path;
    machine.modal.answered(typed);

    // A name typed without a folder is taken in the folder the dialog shows.
    std::string path = typed;
    const bool absolute = (path.size() >= 2 && path[1] == ':') || (!path.empty() && winsim::is_separator(path[0]));
    if (!absolute && !shown.initial_folder.empty()) {
        path = shown.initial_folder;
        if (!winsim::is_separator(path.back())) path += '\\';
        path += typed;
    }
    // The default extension goes onto a name typed without one.
    const std::size_t name_start = path.find_last_of("\\/") == std::string::npos ? 0 : path.find_last_of("\\/") + 1;
    if (record->lpstrDefExt != nullptr && record->lpstrDefExt[0] != '\0' &&
        path.find('.', name_start) == std::string::npos)
        path += "." + winsim::ansi_to_utf8(std::string_view(record->lpstrDefExt, strnlen(record->lpstrDefExt, 3)));

    const winsim::ResolvedPath resolved = machine.drives.resolve(path);
    auto refuse = [&](const std::string& why) {
        machine.modal.error(window + " refused \"" + typed + "\": " + why);
        return call.returns(FALSE);
    };
    if (!resolved.ok) return refuse(resolved.reason);
    if (resolved.exists && winsim::is_directory(resolved.host))
        return refuse("it names a folder (the real dialog would open it and stay open)");
    if ((record->Flags & OFN_PATHMUSTEXIST) != 0 && !winsim::is_directory(winsim::parent_of(resolved.host)))
        return refuse("its folder does not exist (the real dialog would say so and stay open)");
    if ((record->Flags & OFN_FILEMUSTEXIST) != 0 && !resolved.exists)
        return refuse("no such file (the real dialog would say so and stay open)");

    const std::string full = winsim::utf8_to_ansi(resolved.windows);
    const std::size_t needed = full.size() + 1;
    if (record->lpstrFile == nullptr || record->nMaxFile < needed) {
        // As Windows does: the size needed, in the first two bytes of the buffer.
        if (record->lpstrFile != nullptr && record->nMaxFile >= 2) {
            const auto size = static_cast<WORD>(needed);
            std::memcpy(record->lpstrFile, &size, sizeof size);
        }
        return fail(FNERR_BUFFERTOOSMALL);
    }
    std::memcpy(record->lpstrFile, full.c_str(), needed);
    const std::size_t offset = full.find_last_of('\\') + 1;
    const std::size_t dot = full.find_last_of('.');
    std::size_t extension = full.size();  // no extension: the terminator
    if (dot != std::string::npos && dot >= offset) extension = dot + 1 == full.size() ? 0 : dot + 1;
    record->nFileOffset = static_cast<WORD>(offset);
    record->nFileExtension = static_cast<WORD>(extension);
    if (record->lpstrFileTitle != nullptr && record->nMaxFileTitle > 0) {
        const std::size_t length = std::min<std::size_t>(full.size() - offset, record->nMaxFileTitle - 1);
        std::memcpy(record->lpstrFileTitle, full.data() + offset, length);
        record->lpstrFileTitle[length] = '\0';
    }
    // Without OFN_NOCHANGEDIR the dialog leaves the current directory in the chosen file's folder.
    if ((record->Flags & OFN_NOCHANGEDIR) == 0)
        machine.drives.set_current_directory(resolved.windows.substr(0, resolved.windows.find_last_of('\\') + 1),
                                              nullptr, nullptr);
    return call.returns(TRUE, {arg::number(TRUE), arg::text(record->lpstrFile, record->nMaxFile)});
}

DWORD WINAPI CommDlgExtendedError() {
    winsim::Call call("CommDlgExtendedError", {}, winsim::Errors::none);
    DWORD error;
    {
        winsim::Comdlg32Lock dialogs;
        error = dialogs->dialog_error;
    }
    return call.returns(error, {arg::hex(error)});
}

}  // extern "C"
