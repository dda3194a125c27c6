// Modal windows of the Windows build. A module's MessageBoxA and
// GetOpenFileNameA calls reach the host first: attach() points the module's
// import address table entries for them at recorders here, which note the
// exact arguments (the style and flags, which the window does not show) and
// take the next queued answer before the real window opens; with no answer
// of the right kind queued, the call fails at once (MessageBoxA returns 0,
// GetOpenFileNameA FALSE) and no window opens. A watcher thread
// finds the real window among the dialog windows (class "#32770") of the
// panel thread and answers it by posting the button press or typing the path
// into the file name box. It also answers dialogs that a module opened
// without going through its import table, from what the window shows.
//
// No window is left holding the panel thread: an answer that does not
// apply, or a window that stays open after its answer, is reported and the
// window closed (its cancel or backing-out button, then WM_CLOSE) so that
// the call in the module returns; a window that refuses to close for three
// seconds is reported as well.
#include "host/modal_windows.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/import_patch_win32.h"
#include "host/machine_link.h"
#include "platform/message_box_buttons.h"
#include "platform/windows_api.h"

namespace host {
namespace {

using MessageBoxFunction = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
using OpenFileFunction = BOOL(WINAPI*)(LPOPENFILENAMEA);

// Control ids of the windows answered.
constexpr int message_text_id = 0xFFFF;    // the static that shows a message box's text
constexpr int file_name_combo_id = 0x47C;  // cmb13: the file name box of the Explorer-style dialog
constexpr int file_name_edit_id = 0x480;   // edt1: the file name box of the old-style dialog

constexpr DWORD poll_ms = 20;          // between looks at the panel thread's windows
constexpr DWORD busy_poll_ms = 10;     // the same while a window is open or expected
constexpr DWORD settle_ms = 200;       // a dialog not shown yet is answered after this long anyway
constexpr DWORD classify_ms = 1000;    // a dialog that looks like neither kind this long is left alone
constexpr DWORD accept_ms = 5000;      // a window still open this long after its answer did not take it (Wine is slow under load)
constexpr DWORD retry_close_ms = 300;  // between attempts to close a window
constexpr int close_attempts = 10;
constexpr UINT send_timeout_ms = 1000;  // a message sent to the panel thread's windows
constexpr std::size_t longest_text = 65536;

// The first OPENFILENAMEA fields, as far as Flags, are all the recorder
// reads; every size the dialog accepts (76 and 88 bytes) holds them.
constexpr DWORD open_file_least_size = 76;
static_assert(offsetof(OPENFILENAMEA, Flags) + sizeof(DWORD) <= open_file_least_size);

// A text a module passed, read up to its terminator or `longest_text` bytes.
std::string module_text(const char* text) {
    std::string out;
    if (text == nullptr) return out;
    while (out.size() < longest_text && text[out.size()] != '\0') out += text[out.size()];
    return out;
}

// An open-file filter: NUL-terminated texts in pairs, ended by an empty text.
std::string joined_filter(const char* filter) {
    std::string out;
    if (filter == nullptr) return out;
    std::size_t at = 0;
    bool first = true;
    while (at < longest_text && filter[at] != '\0') {
        const std::size_t start = at;
        while (at < longest_text && filter[at] != '\0') ++at;
        if (!first) out += '|';
        first = false;
        out.append(filter + start, at - start);
        ++at;  // past the terminator
    }
    return out;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// "1 (ok)", or the number alone for an id no button has.
std::string button_text(int id) {
    const message_box::Button* button = message_box::button_with_id(id);
    return std::to_string(id) + (button != nullptr ? " (" + std::string(button->name) + ")" : std::string());
}

// "message box "TEXT" (caption "CAPTION")", "open-file dialog "TITLE"".
std::string window_description(const ModalRecord& record) {
    if (record.kind == ModalKind::message_box)
        return "message box " + quoted(record.text) + " (caption " + quoted(record.caption) + ")";
    return "open-file dialog " + quoted(record.title);
}

const char* kind_text(ModalKind kind) { return kind == ModalKind::message_box ? "message box" : "open-file dialog"; }
const char* article(ModalKind kind) { return kind == ModalKind::message_box ? "a " : "an "; }

// Why a window of `kind` takes no answer from `answers`, or nothing when the
// next answer is for it.
std::optional<std::string> no_answer_for(ModalKind kind, const std::string& description,
                                         const std::deque<ModalAnswer>& answers) {
    if (answers.empty()) return article(kind) + description + " opened with no answer queued";
    if (answers.front().kind != kind)
        return article(kind) + description + " opened, but the next answer queued is for " +
               article(answers.front().kind) + kind_text(answers.front().kind);
    return std::nullopt;
}

bool has_class(HWND window, const char* name) {
    char found[64];
    const int length = GetClassNameA(window, found, sizeof found);
    return length > 0 && lstrcmpiA(found, name) == 0;
}

// A window's text, asked of its thread with a time limit.
std::string window_text(HWND window) {
    if (window == nullptr) return {};
    char buffer[4096];
    buffer[0] = '\0';
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                             SMTO_ABORTIFHUNG | SMTO_BLOCK, send_timeout_ms, &copied))
        return {};
    if (copied > sizeof buffer - 1) copied = sizeof buffer - 1;
    return std::string(buffer, static_cast<std::size_t>(copied));
}

void press(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool has_button(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    return button != nullptr && has_class(button, "Button");
}

std::optional<ModalKind> classify(HWND dialog) {
    if ((GetDlgItem(dialog, file_name_combo_id) != nullptr || GetDlgItem(dialog, file_name_edit_id) != nullptr) &&
        GetDlgItem(dialog, IDOK) != nullptr)
        return ModalKind::open_file;
    HWND text = GetDlgItem(dialog, message_text_id);
    if (text != nullptr && has_class(text, "Static")) return ModalKind::message_box;
    return std::nullopt;
}

// The top-level dialog windows of a thread, at most `capacity`.
struct DialogList {
    static constexpr int capacity = 64;
    HWND windows[capacity];
    int count = 0;
};

BOOL CALLBACK collect_dialog(HWND window, LPARAM list_address) {
    auto* list = reinterpret_cast<DialogList*>(list_address);
    if (list->count < DialogList::capacity && has_class(window, "#32770")) list->windows[list->count++] = window;
    return TRUE;
}

class Win32ModalWindows;

// The modal windows the recorders report to: the last attached, until it goes.
std::atomic<Win32ModalWindows*> active_windows{nullptr};
// The functions the module's entries held before they were patched.
std::atomic<MessageBoxFunction> real_message_box{nullptr};
std::atomic<OpenFileFunction> real_open_file{nullptr};

int WINAPI recorded_message_box(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
BOOL WINAPI recorded_open_file(LPOPENFILENAMEA request);

class Lock {
public:
    explicit Lock(CRITICAL_SECTION& section) : section_(section) { EnterCriticalSection(&section_); }
    ~Lock() { LeaveCriticalSection(&section_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CRITICAL_SECTION& section_;
};

class Win32ModalWindows final : public ModalWindows {
public:
    Win32ModalWindows() { InitializeCriticalSection(&lock_); }

    ~Win32ModalWindows() override {
        Win32ModalWindows* self = this;
        active_windows.compare_exchange_strong(self, nullptr);
        if (thread_ != nullptr) {
            stopping_.store(true);
            SetEvent(wake_);
            WaitForSingleObject(thread_, INFINITE);
            CloseHandle(thread_);
        }
        if (wake_ != nullptr) CloseHandle(wake_);
        DeleteCriticalSection(&lock_);
    }

    Win32ModalWindows(const Win32ModalWindows&) = delete;
    Win32ModalWindows& operator=(const Win32ModalWindows&) = delete;

    void queue(const ModalAnswer& answer) override {
        Lock lock(lock_);
        answers_.push_back(answer);
    }

    std::size_t queued() const override {
        Lock lock(lock_);
        return answers_.size();
    }

    std::vector<ModalRecord> shown() const override {
        Lock lock(lock_);
        return records_;
    }

    std::vector<std::string> take_errors() override {
        Lock lock(lock_);
        std::vector<std::string> errors;
        errors.swap(errors_);
        return errors;
    }

    void reset() override {
        Lock lock(lock_);
        answers_.clear();
        records_.clear();
        errors_.clear();
        ++generation_;  // records of windows still open are no longer written
    }

    void attach(void* module_handle) override {
        if (module_handle == nullptr) return;
        auto module = static_cast<HMODULE>(module_handle);
        {
            Lock lock(lock_);
            panel_thread_ = GetCurrentThreadId();
        }
        void* original = nullptr;
        if (patch_imports(module, "user32", "MessageBoxA", reinterpret_cast<void*>(recorded_message_box), &original) >
                0 &&
            original != nullptr) {
            MessageBoxFunction expected = nullptr;
            real_message_box.compare_exchange_strong(expected, reinterpret_cast<MessageBoxFunction>(original));
        }
        original = nullptr;
        if (patch_imports(module, "comdlg32", "GetOpenFileNameA", reinterpret_cast<void*>(recorded_open_file),
                          &original) > 0 &&
            original != nullptr) {
            OpenFileFunction expected = nullptr;
            real_open_file.compare_exchange_strong(expected, reinterpret_cast<OpenFileFunction>(original));
        }
        active_windows.store(this);
        start_watcher();
    }

    // The recorders' work, on the thread of the module's call.
    int message_box(HWND owner, LPCSTR text, LPCSTR caption, UINT style, MessageBoxFunction real) {
        ModalRecord record;
        record.kind = ModalKind::message_box;
        record.text = module_text(text);
        record.caption = module_text(caption);
        record.style = style;
        std::optional<unsigned long> call = begin_call(std::move(record));
        // Refused before the window opened: MessageBoxA fails with 0.
        if (!call) return 0;
        const int result = real(owner, text, caption, style);
        end_call(*call, std::to_string(result));
        return result;
    }

    BOOL open_file(LPOPENFILENAMEA request, OpenFileFunction real) {
        ModalRecord record;
        record.kind = ModalKind::open_file;
        record.filter = joined_filter(request->lpstrFilter);
        record.title = module_text(request->lpstrTitle);
        record.initial_folder = module_text(request->lpstrInitialDir);
        record.flags = request->Flags;
        std::optional<unsigned long> call = begin_call(std::move(record));
        // Refused before the window opened: as if cancelled.
        if (!call) return FALSE;
        const BOOL result = real(request);
        end_call(*call, result ? "TRUE" : "FALSE");
        return result;
    }

private:
    // A recorded call whose window is open or about to open.
    struct Call {
        unsigned long id = 0;
        DWORD thread = 0;
        ModalKind kind = ModalKind::message_box;
        unsigned generation = 0;
        std::size_t record = 0;
        ModalAnswer answer;
        HWND dialog = nullptr;  // once the watcher found it
    };

    // A dialog window the watcher has seen; the watcher's own.
    struct Tracked {
        enum class Stage { fresh, answered, closing, left };
        HWND dialog = nullptr;
        Stage stage = Stage::fresh;
        DWORD first_seen = 0, since = 0;
        int attempts = 0;
        ModalKind kind = ModalKind::message_box;
        std::string description;       // for error sentences
        std::string path;              // the path typed
        unsigned generation = 0;
        std::optional<std::size_t> record;
    };

    std::optional<unsigned long> begin_call(ModalRecord record) {
        Lock lock(lock_);
        record.answer = "none";
        const std::string description = window_description(record);
        const ModalKind kind = record.kind;
        records_.push_back(std::move(record));
        if (std::optional<std::string> refusal = no_answer_for(kind, description, answers_)) {
            errors_.push_back(std::move(*refusal));
            return std::nullopt;
        }
        Call call;
        call.id = ++last_call_;
        call.thread = GetCurrentThreadId();
        call.kind = kind;
        call.generation = generation_;
        call.record = records_.size() - 1;
        call.answer = answers_.front();
        answers_.pop_front();
        calls_.push_back(call);
        start_watcher_locked();
        SetEvent(wake_);
        return call.id;
    }

    void end_call(unsigned long id, const std::string& returned) {
        Lock lock(lock_);
        for (auto it = calls_.begin(); it != calls_.end(); ++it) {
            if (it->id != id) continue;
            if (it->dialog == nullptr && it->generation == generation_ && it->record < records_.size())
                errors_.push_back("the " + window_description(records_[it->record]) + " returned " + returned +
                                  " before the host could answer it");
            calls_.erase(it);
            return;
        }
    }

    void start_watcher() {
        Lock lock(lock_);
        start_watcher_locked();
    }

    void start_watcher_locked() {
        if (thread_ != nullptr) return;
        if (wake_ == nullptr) wake_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, watcher_main, this, 0, nullptr);
    }

    static DWORD WINAPI watcher_main(LPVOID self) {
        static_cast<Win32ModalWindows*>(self)->watch();
        return 0;
    }

    void watch() {
        while (!stopping_.load()) {
            bool busy;
            {
                Lock lock(lock_);
                busy = !calls_.empty();
            }
            busy = busy || !tracked_.empty();
            WaitForSingleObject(wake_, busy ? busy_poll_ms : poll_ms);
            if (stopping_.load()) break;
            look();
        }
    }

    void add_error(std::string sentence) {
        Lock lock(lock_);
        errors_.push_back(std::move(sentence));
    }

    void set_answer(const Tracked& tracked, const std::string& answer) {
        Lock lock(lock_);
        if (tracked.record && tracked.generation == generation_ && *tracked.record < records_.size())
            records_[*tracked.record].answer = answer;
    }

    Tracked* find_tracked(HWND dialog) {
        for (Tracked& tracked : tracked_)
            if (tracked.dialog == dialog) return &tracked;
        return nullptr;
    }

    // One look at the dialogs of the watched threads.
    void look() {
        DialogList dialogs;
        {
            std::vector<DWORD> threads;
            {
                Lock lock(lock_);
                if (panel_thread_ != 0) threads.push_back(panel_thread_);
                for (const Call& call : calls_)
                    if (call.thread != panel_thread_) threads.push_back(call.thread);
            }
            for (DWORD thread : threads) EnumThreadWindows(thread, collect_dialog, reinterpret_cast<LPARAM>(&dialogs));
        }
        const DWORD now = GetTickCount();
        for (auto it = tracked_.begin(); it != tracked_.end();) {
            if (IsWindow(it->dialog)) ++it;
            else it = tracked_.erase(it);
        }
        for (int n = 0; n < dialogs.count; ++n) {
            if (find_tracked(dialogs.windows[n]) != nullptr) continue;
            Tracked tracked;
            tracked.dialog = dialogs.windows[n];
            tracked.first_seen = tracked.since = now;
            tracked_.push_back(tracked);
        }
        // Nothing is added to tracked_ from here on, so references into it stay valid.
        for (std::size_t n = 0; n < tracked_.size(); ++n) {
            switch (tracked_[n].stage) {
                case Tracked::Stage::fresh: take_up(n, now); break;
                case Tracked::Stage::answered: check_answered(tracked_[n], now); break;
                case Tracked::Stage::closing: close_step(tracked_[n], now); break;
                case Tracked::Stage::left: break;
            }
        }
    }

    // A dialog not taken up yet: a window that a dialog being answered
    // opened, a message box, an open-file dialog, or neither (unknown()).
    void take_up(std::size_t index, DWORD now) {
        HWND dialog = tracked_[index].dialog;
        if (!IsWindowVisible(dialog) && now - tracked_[index].first_seen < settle_ms) return;
        HWND owner = GetWindow(dialog, GW_OWNER);
        if (owner != nullptr) {
            for (std::size_t n = 0; n < tracked_.size(); ++n) {
                if (n != index && tracked_[n].dialog == owner && tracked_[n].stage != Tracked::Stage::left) {
                    complaint(tracked_[index], tracked_[n], now);
                    return;
                }
            }
        }
        std::optional<ModalKind> kind = classify(dialog);
        if (kind) {
            answer(tracked_[index], *kind, now);
        } else if (now - tracked_[index].first_seen >= classify_ms) {
            unknown(tracked_[index], now);
        }
    }

    // A dialog that is neither a message box nor an open-file dialog the
    // host can type into. While a recorded call on its thread waits for its
    // window, this is that window. Otherwise a shown one holds the panel
    // thread as any modal window would; both are closed so that the module's
    // call returns. A hidden one is the module's own and left alone.
    void unknown(Tracked& tracked, DWORD now) {
        const DWORD thread = GetWindowThreadProcessId(tracked.dialog, nullptr);
        const std::string caption = window_text(tracked.dialog);
        {
            Lock lock(lock_);
            Call* call = nullptr;
            for (Call& candidate : calls_)
                if (candidate.thread == thread && candidate.dialog == nullptr) call = &candidate;
            if (call == nullptr) {
                if (!IsWindowVisible(tracked.dialog)) {
                    tracked.stage = Tracked::Stage::left;
                    return;
                }
                tracked.description = "dialog " + quoted(caption);
                errors_.push_back("a " + tracked.description +
                                  " opened that the host cannot answer (neither a message box nor an open-file "
                                  "dialog)");
            } else {
                call->dialog = tracked.dialog;
                tracked.kind = call->kind;
                if (call->generation == generation_ && call->record < records_.size())
                    tracked.description = window_description(records_[call->record]);
                else
                    tracked.description = std::string(kind_text(call->kind)) + " " + quoted(caption);
                errors_.push_back("the " + tracked.description + " opened as a window the host cannot answer (" +
                                  (call->kind == ModalKind::message_box ? "no message text"
                                                                        : "no file name box and OK button") +
                                  ")");
            }
        }
        start_closing(tracked, now);
    }

    void answer(Tracked& tracked, ModalKind kind, DWORD now) {
        tracked.kind = kind;
        const std::string caption = window_text(tracked.dialog);
        const std::string text =
            kind == ModalKind::message_box ? window_text(GetDlgItem(tracked.dialog, message_text_id)) : std::string();
        const DWORD thread = GetWindowThreadProcessId(tracked.dialog, nullptr);
        std::optional<ModalAnswer> given;
        {
            Lock lock(lock_);
            Call* call = nullptr;
            for (Call& candidate : calls_)
                if (candidate.thread == thread && candidate.kind == kind && candidate.dialog == nullptr)
                    call = &candidate;
            if (call != nullptr) {
                // The window of a recorded call: its record and answer are there.
                call->dialog = tracked.dialog;
                given = call->answer;
                tracked.generation = call->generation;
                if (call->generation == generation_ && call->record < records_.size()) {
                    tracked.record = call->record;
                    tracked.description = window_description(records_[call->record]);
                } else {
                    ModalRecord shown;
                    shown.kind = kind;
                    shown.text = text;
                    shown.caption = caption;
                    shown.title = caption;
                    tracked.description = window_description(shown);
                }
            } else {
                // A window the module opened some other way: only what it
                // shows is known, not the style, filter, folder or flags.
                ModalRecord shown;
                shown.kind = kind;
                if (kind == ModalKind::message_box) {
                    shown.text = text;
                    shown.caption = caption;
                } else {
                    shown.title = caption;
                }
                shown.answer = "none";
                tracked.description = window_description(shown);
                tracked.generation = generation_;
                records_.push_back(shown);
                tracked.record = records_.size() - 1;
                if (std::optional<std::string> refusal = no_answer_for(kind, tracked.description, answers_)) {
                    errors_.push_back(std::move(*refusal));
                } else {
                    given = answers_.front();
                    answers_.pop_front();
                }
            }
        }
        if (!given) {
            start_closing(tracked, now);
            return;
        }
        if (kind == ModalKind::message_box) {
            if (!has_button(tracked.dialog, given->button)) {
                add_error("the " + tracked.description + " has no button " + button_text(given->button));
                start_closing(tracked, now);
                return;
            }
            set_answer(tracked, std::to_string(given->button));
            press(tracked.dialog, given->button);
        } else if (!given->path) {
            set_answer(tracked, "cancel");
            press(tracked.dialog, IDCANCEL);
        } else {
            HWND box = GetDlgItem(tracked.dialog, file_name_combo_id);
            if (box == nullptr) box = GetDlgItem(tracked.dialog, file_name_edit_id);
            DWORD_PTR result = 0;
            if (box == nullptr ||
                !SendMessageTimeoutA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(given->path->c_str()),
                                     SMTO_ABORTIFHUNG | SMTO_BLOCK, send_timeout_ms, &result)) {
                add_error("the " + tracked.description + " did not take the path " + quoted(*given->path) +
                          " into its file name box");
                start_closing(tracked, now);
                return;
            }
            tracked.path = *given->path;
            set_answer(tracked, *given->path);
            press(tracked.dialog, IDOK);
        }
        tracked.stage = Tracked::Stage::answered;
        tracked.since = now;
    }

    // A window opened by a dialog being answered or closed, such as the
    // open-file dialog's "file does not exist": the answer did not take.
    void complaint(Tracked& window, Tracked& owner, DWORD now) {
        std::string text = window_text(GetDlgItem(window.dialog, message_text_id));
        if (text.empty()) text = window_text(window.dialog);
        window.description = "window " + quoted(text);
        if (owner.stage == Tracked::Stage::answered && !owner.path.empty())
            add_error("the " + owner.description + " did not take " + quoted(owner.path) + ": " + text);
        else
            add_error("the " + owner.description + " opened a window " + quoted(text));
        start_closing(window, now);
        if (owner.stage != Tracked::Stage::closing) start_closing(owner, now);
    }

    void check_answered(Tracked& tracked, DWORD now) {
        if (now - tracked.since < accept_ms) return;
        if (tracked.kind == ModalKind::open_file && !tracked.path.empty())
            add_error("the " + tracked.description + " did not take " + quoted(tracked.path) + ": it stayed open");
        else
            add_error("the " + tracked.description + " stayed open after its answer");
        start_closing(tracked, now);
    }

    void start_closing(Tracked& tracked, DWORD now) {
        tracked.stage = Tracked::Stage::closing;
        tracked.attempts = 0;
        tracked.since = now;
        close_step(tracked, now);
    }

    // Closes a window whose answer did not apply: with its cancel button, or
    // the button that backs out (no, abort, ok), then with WM_CLOSE too.
    void close_step(Tracked& tracked, DWORD now) {
        // A window it opened goes first; until then this one takes no input.
        // That window is being closed (or will be within settle_ms), and
        // gives up after close_attempts, so this waits a bounded time.
        for (const Tracked& other : tracked_)
            if (&other != &tracked && other.stage != Tracked::Stage::left &&
                GetWindow(other.dialog, GW_OWNER) == tracked.dialog && IsWindow(other.dialog))
                return;
        if (tracked.attempts > 0 && now - tracked.since < retry_close_ms) return;
        if (tracked.attempts >= close_attempts) {
            add_error("the " + (tracked.description.empty() ? std::string("dialog") : tracked.description) +
                      " could not be closed");
            tracked.stage = Tracked::Stage::left;
            return;
        }
        static constexpr int backing_out[] = {IDCANCEL, IDNO, IDABORT, IDOK, IDIGNORE, 11, 10, 8, IDRETRY, IDYES};
        int button = 0;
        for (int id : backing_out) {
            if (has_button(tracked.dialog, id)) {
                button = id;
                break;
            }
        }
        if (button != 0) press(tracked.dialog, button);
        if (button == 0 || tracked.attempts >= 2) PostMessageA(tracked.dialog, WM_CLOSE, 0, 0);
        ++tracked.attempts;
        tracked.since = now;
    }

    mutable CRITICAL_SECTION lock_;
    // Under lock_:
    std::deque<ModalAnswer> answers_;
    std::vector<ModalRecord> records_;
    std::vector<std::string> errors_;
    std::vector<Call> calls_;
    unsigned long last_call_ = 0;
    unsigned generation_ = 0;
    DWORD panel_thread_ = 0;
    HANDLE thread_ = nullptr;
    HANDLE wake_ = nullptr;

    std::atomic<bool> stopping_{false};
    std::vector<Tracked> tracked_;  // the watcher thread's
};

int WINAPI recorded_message_box(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    MessageBoxFunction real = real_message_box.load();
    Win32ModalWindows* windows = active_windows.load();
    if (windows == nullptr) return real(owner, text, caption, style);
    return windows->message_box(owner, text, caption, style, real);
}

BOOL WINAPI recorded_open_file(LPOPENFILENAMEA request) {
    OpenFileFunction real = real_open_file.load();
    Win32ModalWindows* windows = active_windows.load();
    // No structure at all fails as a cancel would, without a window.
    if (request == nullptr) return FALSE;
    // A structure too small to hold the fields read is the real function's
    // to refuse (CDERR_STRUCTSIZE); should a window open anyway, the
    // watcher answers it from what it shows.
    if (windows == nullptr || request->lStructSize < open_file_least_size) return real(request);
    return windows->open_file(request, real);
}

// The windows of the machine the script runs on: the real ones, or the
// simulated machine's for a script on it. Both start anew with a script.
class MachineModalWindows final : public ModalWindows {
public:
    void queue(const ModalAnswer& answer) override { chosen().queue(answer); }
    std::size_t queued() const override { return chosen().queued(); }
    std::vector<ModalRecord> shown() const override { return chosen().shown(); }
    std::vector<std::string> take_errors() override { return chosen().take_errors(); }
    void reset() override {
        real_.reset();
        simulated_->reset();
    }
    // On the simulated machine the module's MessageBoxA and GetOpenFileNameA
    // are the simulated ones already (host/machine_link.h).
    void attach(void* module_handle) override { chosen().attach(module_handle); }

private:
    ModalWindows& chosen() const {
        return machine::simulated_machine() ? *simulated_ : static_cast<ModalWindows&>(real_);
    }

    mutable Win32ModalWindows real_;
    std::unique_ptr<ModalWindows> simulated_ = make_simulated_modal_windows();
};

}  // namespace

std::unique_ptr<ModalWindows> make_modal_windows() { return std::make_unique<MachineModalWindows>(); }

}  // namespace host
