// Modal windows a module opens (message boxes, the open-file dialog) while it
// holds the panel thread: scripts queue the answers beforehand, and the host
// records what each window showed. One interface, two ways: on the
// simulated machine (every script of the Linux build, a script of the
// Windows build that uses the simulated machine) the simulated windows
// answer from the machine's queue; against the real system (the Windows
// build's other scripts) the host finds the real window from a watcher
// thread and answers it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

enum class ModalKind { message_box, open_file };

struct ModalAnswer {
    ModalKind kind = ModalKind::message_box;
    int button = 0;                   // message box: id of the button pressed (IDOK 1, IDCANCEL 2, ... IDNO 7)
    std::optional<std::string> path;  // open-file dialog: the path to type and accept, or nothing to cancel
};

struct ModalRecord {
    ModalKind kind = ModalKind::message_box;
    std::string text, caption;  // message box
    std::uint32_t style = 0;
    std::string filter;         // open-file dialog: the filter's pairs joined with '|'
    std::string title, initial_folder;
    std::uint32_t flags = 0;
    std::string answer;  // a button id as a number, the path typed, "cancel", or "none"
};

class ModalWindows {
public:
    virtual ~ModalWindows() = default;

    virtual void queue(const ModalAnswer& answer) = 0;
    virtual std::size_t queued() const = 0;
    // Every window opened since reset(), in order.
    virtual std::vector<ModalRecord> shown() const = 0;
    // Problems since the last call, one sentence each (a window opened with
    // no answer queued, or with an answer of the other kind next). The
    // window was closed as failed or cancelled; each is a script error.
    virtual std::vector<std::string> take_errors() = 0;
    // Empties the queue and the records.
    virtual void reset() = 0;
    // A module was loaded (its HMODULE): what the build needs to watch it.
    virtual void attach(void* module_handle) = 0;
};

// The implementation of this build: in the Windows build one that serves the
// machine the script runs on (host/machine_link.h).
std::unique_ptr<ModalWindows> make_modal_windows();
// The simulated machine's windows.
std::unique_ptr<ModalWindows> make_simulated_modal_windows();

const char* modal_kind_name(ModalKind kind);  // "message box", "open-file dialog"

// Message box buttons by id and name: platform/message_box_buttons.h.

}  // namespace host
