// The record every simulated function keeps of one call: it asks the fault
// plan whether this call fails, opens the call's journal entry, and completes
// the entry with the result when the function returns. Every simulated
// function, of every device, starts with one:
//
//     BOOL WINAPI CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
//         winsim::Call call("CreateDirectoryA", {winsim::arg::text(path)});
//         if (call.injected()) return call.fails_as_planned(FALSE);
//         ...
//         if (...) return call.fails(FALSE, ERROR_PATH_NOT_FOUND);
//         return call.returns(TRUE);
//     }
//
// Arguments are listed as the journal shows them (output buffers left out:
// what they receive is shown with the result); a record is listed as its
// meaningful fields. The way a function reports its errors is given at
// construction (last error, errno, or by its own means such as a returned
// code), and `fails` reports an error that way. A function that cannot fail
// says so, and the fault plan is not asked.
//
// The record holds no resources of its own: once `returns` or `fails` has
// run, nothing depends on its destructor, so a function may leave by a jump
// (ExitProcess's handler) without leaking. An entry whose function never
// completed it reads "did not return".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/sim/include/windows_types.h"

namespace winsim {

// Sets the thread's last error, with a sentence FormatMessageA adds to its text.
void set_last_error(DWORD code, std::string detail = {});

// One argument or result as the journal shows it, and as fault rules match it.
struct Arg {
    std::string shown;  // "D:\\Sim" (quoted, escaped), 12, 0x2180D, NULL
    std::string text;   // what an argument pattern is matched against: D:\Sim, 12, 0x2180D, NULL
};

namespace arg {

// Text in the ANSI code page, shown as UTF-8 in double quotes with \\, \",
// \n, \r, \t and \xHH escapes; a null pointer as NULL.
Arg text(const char* ansi);
// The same, reading at most `most` bytes (up to a NUL): text in a buffer of known size.
Arg text(const char* ansi, std::size_t most);
// Text that is already UTF-8 (a path the machine formed).
Arg utf8(std::string_view text);
// UTF-16 text, up to its NUL or at most `most` units.
Arg wide(const char16_t* text, std::size_t most = static_cast<std::size_t>(-1));
Arg number(std::int64_t value);  // decimal
Arg hex(std::uint64_t value);    // 0x2180D
Arg handle(const void* value);   // 0x10010; NULL for a null handle
inline Arg handle(std::uintptr_t value) { return handle(reinterpret_cast<const void*>(value)); }
// A resource name or type: its number for MAKEINTRESOURCE values, else text.
Arg resource(const char* name);
// Anything else, shown as given; patterns match `text` (by default the same).
Arg literal(std::string shown, std::string text = {});

}  // namespace arg

// How a function reports its errors.
enum class Errors {
    last_error,  // sets the thread's last error (kernel, user32, shell functions)
    errno_code,  // sets errno (the C runtime)
    own,         // returns the code or keeps it for a function of its own (MCI, COM, CommDlgExtendedError)
    none,        // cannot fail; the fault plan is not asked
};

class Call {
public:
    // `caller` is left to its default: the return address of the simulated
    // function, which names the module that called it.
    Call(const char* function, std::initializer_list<Arg> arguments, Errors errors = Errors::last_error,
         const void* caller = __builtin_return_address(0));
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // The fault plan chose this call to fail, with this error.
    bool injected() const { return injected_; }
    std::int64_t planned_error() const { return planned_error_; }

    // The function returns `value`, shown by its type (integers in decimal,
    // pointers in hex) or as given.
    template <class T>
    T returns(T value) {
        finish(show(value), 0);
        return value;
    }
    template <class T>
    T returns(T value, std::initializer_list<Arg> shown) {
        finish(join(shown), 0);
        return value;
    }
    void returns_void() { finish({}, 0); }

    // The function fails with `value`, reporting `error` in its way.
    template <class T>
    T fails(T value, std::int64_t error) {
        report(error);
        finish(show(value), error);
        return value;
    }
    template <class T>
    T fails(T value, std::int64_t error, std::initializer_list<Arg> shown) {
        report(error);
        finish(join(shown), error);
        return value;
    }
    // Kernel style, with a sentence FormatMessageA adds to the error's text.
    template <class T>
    T fails_explained(T value, DWORD error, std::string detail) {
        finish(show(value), error);
        set_last_error(error, std::move(detail));
        return value;
    }
    // The planned failure: `value` with the rule's error.
    template <class T>
    T fails_as_planned(T value) {
        return fails(value, planned_error_);
    }

private:
    template <class T>
    static std::string show(T value) {
        if constexpr (std::is_pointer_v<T>)
            return arg::handle(reinterpret_cast<const void*>(value)).shown;
        else if constexpr (std::is_signed_v<T>)
            return arg::number(static_cast<std::int64_t>(value)).shown;
        else
            return std::to_string(static_cast<std::uint64_t>(value));
    }
    static std::string join(std::initializer_list<Arg> shown);
    void report(std::int64_t error) const;
    void finish(std::string result, std::int64_t error);

    Errors errors_;
    bool injected_ = false;
    bool finished_ = false;
    std::int64_t planned_error_ = 0;
    std::uint64_t sequence_ = 0;
};

}  // namespace winsim
