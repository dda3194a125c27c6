#include "host/panel.h"

#include <cstdio>
#include <cstdlib>

#include "host/call_guard.h"
#include "host/call_watchdog.h"
#include "host/fault_trap.h"
#include "host/host_error.h"
#include "host/hex_text.h"
#include "host/layout.h"
#include "host/machine_link.h"
#include "host/message_pump.h"
#include "host/module_threads.h"
#include "host/processor_fault.h"
#include "host/words.h"

namespace host {
namespace {

// A module that ends the process (ExitProcess, or the C runtime's exit,
// _exit and _Exit) ends only the module call: the fault names the function
// and the code, and the call is left at its guard like any abandoned call.
void module_ended_process(const char* function, unsigned code) {
    // Without a guard there is no place to jump back to, so the process really ends here, with the
    // module's own code as its status.
    if (!inside_guarded_call()) {
        std::fflush(stdout);
        std::fprintf(stderr, "panel-host: %s(%u) called outside a gauge call\n", function, code);
        std::exit(static_cast<int>(code));
    }
    // The cast gives null when the current handler is not a Panel; the call is then left without a
    // recorded fault.
    if (auto* panel = dynamic_cast<Panel*>(ActiveHandler::current()))
        panel->fault(std::string("the module ended the process with ") + function + "(" + std::to_string(code) + ")");
    // Control goes on at the guard of the running call, so the fault has to be recorded before
    // this.
    leave_guarded_call();
}

// A module that tried to replace the fault trap's handlers, told from inside
// its call: the handlers stay the host's, and the attempt is a fault.
void module_replaced_trap(const std::string& what) {
    if (auto* panel = dynamic_cast<Panel*>(ActiveHandler::current())) panel->fault(what);
}

// The names of the routine calls ("gauge update routine" for header word 6)
// and of the other calls every update makes, made once before any panel (at
// namespace scope: no first-use check at each call).
const CallName routine_names[] = {"gauge query routine",    "gauge install routine", "gauge initialize routine",
                                  "gauge update routine",   "gauge generate routine", "gauge draw routine",
                                  "gauge kill routine"};
const CallName other_routine_name("gauge routine");
const CallName update_message_name = CallName("gauge callback, message ").add(6);
const CallName update_calls_name("a gauge update");

const CallName& routine_call_name(unsigned header_word) {
    return header_word >= 3 && header_word <= 9 ? routine_names[header_word - 3] : other_routine_name;
}

}  // namespace

Panel::Panel(const std::string& module_path, PanelOptions options)
    : options_(options),
      module_(module_path),
      model_(GaugeModel::read(module_.gauge_header())),
      elements_(model_, module_, variables_, *this),
      mouse_(*this) {
    if (options_.updates_per_second == 0) throw HostError("the update rate must be at least 1 per second");
    const Words header(model_.header);
    for (unsigned word = layout::header::query; word <= layout::header::kill; ++word)
        routines_[word - layout::header::query] = header.word(word);
    if (model_.version == 700) gauge_callback_ = header.word(layout::header::gauge_callback);
    // One table serves every panel: it carries no context, and forwards to
    // the panel whose call is running, so a module's ImportTable never leads
    // into a panel that has gone.
    module_.bind_services(ServiceTable::shared().address());
    clock_base_ns_ = machine::clock_ns();
    clock_step_ns_ = 1000000000U / options_.updates_per_second;
    clock_step_remainder_ = 1000000000U % options_.updates_per_second;
    machine::on_process_exit(module_ended_process);
    on_trap_replacement(module_replaced_trap);
    if (!module_.trap_replaced_at_load().empty())
        fault("as it loaded, the module replaced " + module_.trap_replaced_at_load() +
              "; the host put its own fault handler back");
    machine::attach_module(module_.handle());
}

// The kill routine has to run while the members still exist, so it is called from the body. Since
// stop() makes no calls once module_fault_ is set, the HostError that call() throws for a faulted
// module does not come out of the destructor.
Panel::~Panel() {
    if (started_) stop();
}

void Panel::unload_module() {
    if (started_) stop();
    if (std::optional<std::string> unload_fault = module_.unload()) module_faulted("unload: " + *unload_fault);
}

namespace {

// What the panel's outermost call (or an update's calls together) holds for
// its length: the count of the panel's calls in progress, the panel as the
// handler of the services the module calls, and the watchdog's watch.
class OutermostCall {
public:
    OutermostCall(unsigned& calls_in_progress, ServiceHandler& handler, const CallName& what)
        : counted_(calls_in_progress), active_(handler), watched_(what) {}

private:
    // Ended last, after the watch and the handler.
    struct Counted {
        unsigned& count;
        explicit Counted(unsigned& calls) : count(++calls) {}
        ~Counted() { --count; }
        Counted(const Counted&) = delete;
        Counted& operator=(const Counted&) = delete;
    } counted_;
    ActiveHandler active_;
    WatchedCall watched_;
};

}  // namespace

// The guard around a module call, the call, and the checks of how it
// returned, ending the enclosing function with `take` of the outcome (or
// nothing when the call was abandoned or faulted). Written once for both
// kinds of call as a macro because it cannot be a function: the jump back of
// __builtin_setjmp lands in the frame that set it, so it must be the frame
// of the function that returns, and such a function is never inlined.
#define PANEL_GUARDED_CALL(what, function, arguments, returns, take)                                              \
    do {                                                                                                          \
        CallGuard guard;                                                                                          \
        enter_call_guard(guard, what);                                                                            \
        if (__builtin_setjmp(guard.jump) != 0) {                                                                  \
            const CallEnd end = land_in_call_guard(guard);                                                        \
            call_ended_early(what, end, guard.fault);                                                             \
            return std::nullopt;                                                                                  \
        }                                                                                                         \
        const CallOutcome outcome = invoke_stdcall(pointer_to<const void>(function), arguments, returns);         \
        leave_call_guard(guard);                                                                                  \
        if (outcome.popped_bytes != static_cast<int>(4 * (arguments).size()) || outcome.clobbered_registers != 0) \
            [[unlikely]] report_broken_convention(what, function, (arguments).size(), outcome);                   \
        return (take)(outcome);                                                                                   \
    } while (false)

std::optional<CallOutcome> Panel::call(const CallName& what, Address function, std::span<const Word> arguments,
                                       Returns returns) {
    if (function == 0) return std::nullopt;
    if (module_fault_) [[unlikely]] {
        // The rest of the command that met the fault goes without the
        // module; once the fault is reported, asking for a call is an error.
        if (!module_fault_taken_) return std::nullopt;
        throw HostError("the module faulted (" + *module_fault_ + "), so the host calls it no more; `load` it anew");
    }
    // A call made inside a call of this panel (the routines inside an
    // update's scope, a window procedure's, a mouse handler's) has its
    // services and its watch already: only its own guard is made.
    std::optional<OutermostCall> outermost;
    if (calls_in_progress_ == 0 || !WatchedCall::inside()) outermost.emplace(calls_in_progress_, *this, what);
    // The jump back lands here, and `outermost` ends as the function returns.
    PANEL_GUARDED_CALL(what, function, arguments, returns, [](const CallOutcome& outcome) { return outcome; });
}

std::optional<double> Panel::call_double(const CallName& what, Address function, std::span<const Word> arguments) {
    // An element callback, made many times an update inside the panel's
    // call of the update routine, which holds its services and its watch:
    // only its own guard is made, in this frame, and only its value is
    // taken from the outcome. Anything else goes through call().
    if (function == 0 || module_fault_ || calls_in_progress_ == 0 || !WatchedCall::inside()) [[unlikely]] {
        const std::optional<CallOutcome> outcome = call(what, function, arguments, Returns::double_value);
        if (!outcome) return std::nullopt;
        return outcome->value;
    }
    PANEL_GUARDED_CALL(what, function, arguments, Returns::double_value,
                       [](const CallOutcome& outcome) { return outcome.value; });
}

#undef PANEL_GUARDED_CALL

// Only a processor fault stops further calls to the module. A call left for another reason, such
// as an unserved service slot, adds "was abandoned" after the fault that names the cause, and the
// module can be called again.
void Panel::call_ended_early(const CallName& what, CallEnd end, const ProcessorFault& processor_fault) {
    if (end == CallEnd::faulted) {
        module_faulted(what.text() + " faulted: " + describe(processor_fault));
        return;
    }
    // A call left because the module faulted deeper down says no more.
    if (!module_fault_) fault(what.text() + " was abandoned");
}

void Panel::report_broken_convention(const CallName& what, Address function, std::size_t argument_count,
                                     const CallOutcome& outcome) {
    const int expected = static_cast<int>(4 * argument_count);
    if (outcome.popped_bytes != expected)
        fault(what.text() + " at " + code_location(function) + " removed " + std::to_string(outcome.popped_bytes) +
              " bytes of arguments from the stack instead of " + std::to_string(expected) +
              ": it must be a stdcall function taking " + std::to_string(argument_count) + " 32-bit words");
    if ((outcome.clobbered_registers & changed_state::registers) != 0)
        fault(what.text() + " at " + code_location(function) + " did not preserve " +
              register_names(outcome.clobbered_registers & changed_state::registers) +
              ", which a stdcall function must return as it found them (callee-saved); the host restored them");
    // The host's string functions run backwards with the direction flag set,
    // and its arithmetic rounds and flushes as the control words say.
    if ((outcome.clobbered_registers & ~changed_state::registers) != 0)
        fault(what.text() + " at " + code_location(function) + " " + changed_state_text(outcome) +
              ", which a function must leave as it found it; the host put it back");
}

// The first message stays in module_fault_ as the reason call() quotes later, while each one goes
// to the fault list. The copy is made before the move empties the string.
void Panel::module_faulted(std::string message) {
    if (!module_fault_) module_fault_ = message;
    fault(std::move(message));
}

void Panel::unserved_service(unsigned slot) {
    fault("the module called host service slot " + std::to_string(slot) + ", which this host does not serve");
    leave_guarded_call();
}

// An exception leaving a noexcept function would end the process, and building the message can
// throw, hence the catch-all.
void Panel::service_failed(const char* service, const char* error) noexcept {
    try {
        fault(std::string("host service ") + service + " failed: " + error);
    } catch (...) {
        // Out of memory even for the message: the call is left all the same.
    }
}

void Panel::fault(std::string message) { faults_.push_back(std::move(message)); }

// The keys outlive take_notes(), which empties only the texts. A second note with a known key is
// therefore dropped for the life of the panel, even if its message differs.
void Panel::note(const std::string& key, std::string message) {
    for (const std::string& known : note_keys_)
        if (known == key) return;
    note_keys_.push_back(key);
    notes_.push_back(std::move(message));
}

std::vector<std::string> Panel::take_notes() {
    std::vector<std::string> notes;
    notes.swap(notes_);
    return notes;
}

// Repeats are recognised by the whole text. The list is not drained: state() copies all of it each
// time.
void Panel::warn(std::string message) {
    for (const std::string& known : warnings_)
        if (known == message) return;
    warnings_.push_back(std::move(message));
}

std::vector<std::string> Panel::take_faults() {
    if (std::optional<std::string> thread_fault = take_module_thread_fault())
        module_faulted("a thread the module started faulted: " + *thread_fault + "; the host ended that thread");
    if (module_fault_) module_fault_taken_ = true;
    std::vector<std::string> faults;
    faults.swap(faults_);
    return faults;
}

std::optional<Word> Panel::call_routine(unsigned header_word, std::span<const Word> arguments) {
    const Address routine = header_word >= layout::header::query && header_word <= layout::header::kill
                                ? routines_[header_word - layout::header::query]
                                : Words(model_.header).word(header_word);
    if (routine == 0) return std::nullopt;
    std::optional<CallOutcome> outcome =
        call(routine_call_name(header_word), routine, arguments, Returns::word);
    if (!outcome) return std::nullopt;
    return outcome->eax;
}

bool Panel::send_gauge_message(std::int32_t message, Word extra) {
    if (model_.version != 700 || gauge_callback_ == 0) return true;
    const Word arguments[3] = {model_.header, static_cast<Word>(message), extra};
    // Message 6 comes at every update: its name is made once.
    if (message == 6) return call(update_message_name, gauge_callback_, arguments, Returns::word).has_value();
    return call(CallName("gauge callback, message ").add(message), gauge_callback_, arguments, Returns::word)
        .has_value();
}

bool Panel::send_message(std::int32_t message, Word extra) {
    if (model_.version != 700)
        throw HostError("gauge \"" + model_.name + "\" has version " + std::to_string(model_.version) +
                        ", which has no gauge callback");
    if (gauge_callback_ == 0)
        throw HostError("gauge \"" + model_.name + "\" names no gauge callback in its header");
    return send_gauge_message(message, extra);
}

// A gauge that was not started yet passes this check, and the callers then start it themselves.
// Only one that was started and stopped is refused.
void Panel::refuse_after_stop(const char* what) const {
    if (stopped_ && !started_)
        throw HostError(std::string("the gauge was stopped, so it takes no ") + what +
                        "; `start` installs it again");
}

void Panel::start() {
    if (started_) return;
    // Set before the routines run, so that if one of them ends in an exception, stop() and the
    // destructor still see a started gauge.
    started_ = true;
    stopped_ = false;
    call_routine(layout::header::query, {});
    send_gauge_message(2, address_of(module_.handle()));
    const Word install_word = 0;
    call_routine(layout::header::install, std::span(&install_word, 1));
    if (model_.version == 700) {
        // A version 700 gauge names its mouse list in the header; it takes
        // clicks for as long as it is installed.
        const Address list = Words(model_.header).word(layout::header::mouse_rects);
        if (list != 0) {
            // Words 1 and 2 of the image record are the same values that mouse_list_install reads
            // as words 0 and 1 at the record's address plus 4. Without a record the size is given
            // as 0 by 0.
            Address image = elements_.image_record(model_.elements.front().address);
            Words size(image);
            try {
                mouse_.install(list, image ? size.signed_word(1) : 0, image ? size.signed_word(2) : 0);
                // Reached only if install() did not throw. A refused list becomes a fault, and the
                // rest of the start goes on.
                mouse_.set_registered(true);
            } catch (const HostError& error) {
                fault(error.what());
            }
        }
    }
    call_routine(layout::header::initialize, {});
    const Word generate_word = 0;
    call_routine(layout::header::generate, std::span(&generate_word, 1));
}

void Panel::update() {
    refuse_after_stop("updates");
    if (!started_) start();
    // The machine's clock reads the time of this update while it runs:
    // update n + 1 at n + 1 rate-ths of a second after the panel was made,
    // to the nanosecond below. Counted on from the update before rather
    // than divided out at each.
    if (clock_step_of_ != updates_) [[unlikely]] {
        const std::uint64_t whole = (static_cast<std::uint64_t>(updates_) + 1) * 1000000000ULL;
        clock_next_ns_ = clock_base_ns_ + whole / options_.updates_per_second;
        clock_next_remainder_ = static_cast<unsigned>(whole % options_.updates_per_second);
    }
    machine::set_clock_ns(clock_next_ns_);
    // The next update's time: a rate-th of a second more.
    clock_step_of_ = updates_ + 1;
    clock_next_ns_ += clock_step_ns_;
    clock_next_remainder_ += clock_step_remainder_;
    if (clock_next_remainder_ >= options_.updates_per_second) {
        clock_next_remainder_ -= options_.updates_per_second;
        ++clock_next_ns_;
    }
    update_calls();
    // A held left button repeats after each update, as the panel sends it.
    if (held_ && !module_fault_ && mouse_.registered()) {
        held_->last = mouse_.click(held_->x, held_->y, layout::mouse::repeat);
        ++held_->repeats;
    }
}

void Panel::update_calls() {
    // One handler scope and one watch for all the update's calls: each call
    // still has its own guard, which names it in a fault or hang report.
    const OutermostCall outermost(calls_in_progress_, *this, update_calls_name);
    send_gauge_message(6, 0);
    call_routine(layout::header::update, {});
    call_routine(layout::header::draw, {});
    ++updates_;
    // Between updates the panel thread delivers what its windows were sent;
    // module window procedures may call host services meanwhile. The guard
    // is made only when a message may wait.
    if (module_fault_ || !machine::messages_may_be_waiting()) return;
    // Made once: the watchdog and the guard keep its address for the call.
    static const CallName message_loop("a window procedure called from the message loop");
    ProcessorFault processor_fault;
    switch (run_guarded(message_loop, [] { pump_messages(); }, &processor_fault)) {
        case CallEnd::returned: break;
        case CallEnd::faulted: module_faulted(message_loop.text() + " faulted: " + describe(processor_fault)); break;
        case CallEnd::left:
            if (!module_fault_) fault(message_loop.text() + " was abandoned");
            break;
    }
}

void Panel::stop() {
    held_.reset();
    if (!started_) return;
    // A module that faulted is not called again, not even to end.
    if (!module_fault_) {
        send_gauge_message(12, 0);
        call_routine(layout::header::kill, {});
    }
    if (model_.version == 700) mouse_.remove();
    started_ = false;
    stopped_ = true;
}

// The first click starts a gauge that has not run yet. While no list is registered the result is a
// default one: not handled, rectangle 0.
ClickResult Panel::click(std::int32_t x, std::int32_t y, Word event_flags) {
    refuse_after_stop("clicks");
    if (!started_) start();
    if (!mouse_.registered()) return {};
    return mouse_.click(x, y, event_flags);
}

ClickResult Panel::press(std::int32_t x, std::int32_t y, bool right) {
    held_.reset();
    const ClickResult result = click(x, y, right ? layout::mouse::right_button : layout::mouse::left_button);
    if (!right && !module_fault_) held_ = HeldButton{x, y, 0, result};
    return result;
}

std::optional<std::string> Panel::tooltip(std::int32_t x, std::int32_t y) {
    refuse_after_stop("tooltip requests");
    if (!started_) start();
    if (!mouse_.registered()) return std::nullopt;
    return mouse_.tooltip(x, y);
}

// This needs the list only installed, whereas click() and tooltip() need it registered, so a point
// can have a rectangle before it takes clicks.
std::optional<MouseRecord> Panel::rectangle_at(std::int32_t x, std::int32_t y) {
    refuse_after_stop("cursor checks");
    if (!started_) start();
    if (!mouse_.installed()) return std::nullopt;
    return mouse_.record_at(x, y);
}

GaugeState Panel::state() const {
    GaugeState state;
    state.name = model_.name;
    state.version = model_.version;
    state.updates = updates_;
    state.seconds = seconds();
    state.elements = elements_.states();
    for (const MouseRecord& record : mouse_.records()) {
        if (record.type == layout::mouse::end_of_parent) continue;
        RectangleState rectangle;
        rectangle.number = record.index + 1;
        rectangle.type = record.type;
        if (record.type != layout::mouse::tooltip) {
            const Box box = mouse_.box_on_gauge(record);
            rectangle.x = box.x;
            rectangle.y = box.y;
            rectangle.width = box.width;
            rectangle.height = box.height;
            rectangle.cursor = record.cursor;
            rectangle.help_id = record.help_id;
            rectangle.event_flags = record.event_flags;
            if (record.type == layout::mouse::child) rectangle.key_event = record.key_event;
        } else {
            rectangle.tooltip = Words::text_from(record.tooltip_text, 1024);
        }
        state.rectangles.push_back(std::move(rectangle));
    }
    state.key_events = key_events_;
    state.warnings = warnings_;
    return state;
}

// The services call this after their own work, so the log is in order of completion: a service
// that the module calls from within element_list_update is logged before it. At the limit the
// oldest entry goes before the new one is added. The value returned is the one set for the slot
// and does not depend on what the service did.
Word Panel::served(unsigned slot, const char* service, std::initializer_list<Word> arguments) {
    if (options_.log_services) {
        if (service_log_.size() >= options_.service_log_limit && !service_log_.empty()) service_log_.pop_front();
        service_log_.push_back({service, std::vector<Word>(arguments)});
    }
    return service_results_[slot];
}

// A wrong header is only reported; the service goes on as if it had been right.
void Panel::check_gauge(const char* service, Address gauge) {
    if (gauge != model_.header)
        fault(std::string(service) + " was given gauge header " + hex_address(gauge) + " instead of " + hex_address(model_.header));
}

// Like element_list_generate, this does nothing to the elements: it is logged and answered.
Word Panel::element_list_query(Address first) {
    return served(slot::element_list_query, "element_list_query", {first});
}

Word Panel::element_list_install(Address first, Word word) {
    elements_.install(first);
    return served(slot::element_list_install, "element_list_install", {first, word});
}

Word Panel::element_list_initialize(Address first) {
    elements_.initialize(first);
    return served(slot::element_list_initialize, "element_list_initialize", {first});
}

Word Panel::element_list_update(Address first) {
    elements_.update(first);
    return served(slot::element_list_update, "element_list_update", {first});
}

Word Panel::element_list_generate(Address first, Word word) {
    return served(slot::element_list_generate, "element_list_generate", {first, word});
}

Word Panel::element_list_plot(Address first) {
    elements_.plot(first);
    return served(slot::element_list_plot, "element_list_plot", {first});
}

Word Panel::element_list_kill(Address first) {
    elements_.kill(first);
    return served(slot::element_list_kill, "element_list_kill", {first});
}

Word Panel::mouse_list_install(Address list, Address gauge, Address background_size) {
    check_gauge("mouse_list_install", gauge);
    // The size address must lead into the background's image record.
    const Address image = elements_.image_record(model_.elements.front().address);
    // With the record at 0x1000, for example, only 0x1004 is accepted as the size address.
    if (image == 0 || background_size != image + 4) {
        fault("mouse_list_install was given background size address " + hex_address(background_size) +
              (image == 0 ? std::string(", but the background has no image record")
                          : ", expected " + hex_address(image + 4) + " (its image record + 4)"));
    }
    try {
        // An address that failed the check is not read. The list is still installed, with a
        // background of 0 by 0.
        Words size(background_size == image + 4 && image != 0 ? background_size : 0);
        mouse_.install(list, size.null() ? 0 : size.signed_word(0), size.null() ? 0 : size.signed_word(1));
    } catch (const HostError& error) {
        fault(std::string("mouse_list_install: ") + error.what());
    }
    return served(slot::mouse_list_install, "mouse_list_install", {list, gauge, background_size});
}

Word Panel::mouse_list_register(Address list, Address gauge) {
    check_gauge("mouse_list_register", gauge);
    // A list other than the installed one leaves the registration as it was.
    if (list != mouse_.list()) fault("mouse_list_register was given a list that mouse_list_install did not install");
    else mouse_.set_registered(true);
    return served(slot::mouse_list_register, "mouse_list_register", {list, gauge});
}

Word Panel::mouse_list_unregister(Address list, Address gauge) {
    check_gauge("mouse_list_unregister", gauge);
    if (list != mouse_.list()) fault("mouse_list_unregister was given a list that is not installed");
    mouse_.remove();
    return served(slot::mouse_list_unregister, "mouse_list_unregister", {list, gauge});
}

Word Panel::trigger_key_event(Word event_id, Word value) {
    key_events_.push_back({updates_, event_id, value});
    return served(slot::trigger_key_event, "trigger_key_event", {event_id, value});
}

// Does the same work as lookup_var; the separate slots let each have its own result and log name.
Word Panel::initialize_var(Address variable) {
    variables_.refresh(variable);
    return served(slot::initialize_var, "initialize_var", {variable});
}

Word Panel::lookup_var(Address variable) {
    bool refreshed = false;
    for (std::size_t n = 0; n < checked_variable_count_; ++n) {
        CheckedVariable& checked = checked_variables_[n];
        if (checked.address != variable) continue;
        variables_.refresh_checked(variable, checked.source);
        refreshed = true;
        break;
    }
    if (!refreshed) {
        // Probed: the words refresh_checked uses (the token, the value and
        // the previous value) are read and written here first.
        if (variables_.refresh(variable) && checked_variable_count_ < checked_variables_max)
            checked_variables_[checked_variable_count_++].address = variable;
    }
    return served(slot::lookup_var, "lookup_var", {variable});
}

}  // namespace host
