// One gauge on the substitute panel: the loaded module, the host's services
// for it, its simulation variables, and its lifecycle on a simulated clock.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/call_guard.h"
#include "host/elements.h"
#include "host/gauge_model.h"
#include "host/gauge_module.h"
#include "host/gauge_state.h"
#include "host/module_caller.h"
#include "host/mouse_input.h"
#include "host/service_table.h"
#include "host/simulation_variables.h"

namespace host {

struct PanelOptions {
    unsigned updates_per_second = 18;
    // Keep a log of the service calls, for tests that check their order; at
    // most the last `service_log_limit` calls are kept.
    bool log_services = false;
    std::size_t service_log_limit = 100000;
};

struct ServiceCall {
    std::string service;
    std::vector<Word> arguments;
};

class Panel final : public ModuleCaller, public ServiceHandler {
public:
    explicit Panel(const std::string& module_path, PanelOptions options = {});
    ~Panel() override;
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // query, (version 700: message 2 with the instance handle), install,
    // initialize, generate.
    void start();
    // (version 700: message 6), update, draw; the clock moves one tick.
    void update();
    // (version 700: message 12), kill. After it, updates, clicks and tooltips
    // are refused until start() installs the gauge again.
    void stop();
    bool started() const { return started_; }
    bool stopped() const { return stopped_; }

    // Sends the gauge callback of a version 700 gauge any message; false when
    // the call was abandoned.
    bool send_message(std::int32_t message, Word extra);

    void set_variable(std::int32_t token, double value) { variables_.set(token, value); }
    const SimulationVariables& variables() const { return variables_; }

    // One mouse event at a gauge point, as the panel sends it: no button
    // stays down.
    ClickResult click(std::int32_t x, std::int32_t y, Word event_flags);
    // A button pressed at a point. The right button clicks once. The left
    // button clicks and stays down: after each update the panel sends it a
    // repeat click at the same point, until release() or stop().
    ClickResult press(std::int32_t x, std::int32_t y, bool right = false);
    void release() { held_.reset(); }
    // The left button held down, while it is.
    struct HeldButton {
        std::int32_t x = 0, y = 0;
        unsigned repeats = 0;  // repeat clicks sent since the press
        ClickResult last;      // what the press, then the last repeat, did
    };
    const std::optional<HeldButton>& held() const { return held_; }
    std::optional<std::string> tooltip(std::int32_t x, std::int32_t y);
    // The innermost mouse rectangle at a point, while the list is installed.
    std::optional<MouseRecord> rectangle_at(std::int32_t x, std::int32_t y);

    GaugeState state() const;
    const GaugeModel& model() const { return model_; }
    const GaugeModule& module() const { return module_; }
    // Stops the gauge and unloads its module, running the module's
    // destructors; a fault there is the module's fault, taken with
    // take_faults(). After it the panel is only to be destroyed.
    void unload_module();
    const ElementEngine& elements() const { return elements_; }
    const MouseInput& mouse() const { return mouse_; }
    // The service calls logged (PanelOptions::log_services), oldest first.
    const std::deque<ServiceCall>& service_log() const { return service_log_; }
    const std::vector<KeyEvent>& key_events() const { return key_events_; }
    unsigned updates() const { return updates_; }
    unsigned updates_per_second() const { return options_.updates_per_second; }
    double seconds() const { return static_cast<double>(updates_) / options_.updates_per_second; }

    // Faults found since the last call: module behaviour the host refused or
    // could not go along with. Warnings are kept in the state.
    std::vector<std::string> take_faults();
    // The processor fault (or abort) that ended a module call, if one did:
    // the module is not called again. The rest of the operation that met it
    // goes on without the module; once take_faults() has passed it on, a
    // call is refused with a HostError.
    const std::optional<std::string>& module_fault() const { return module_fault_; }
    // Notes made since the last call, each made once for the gauge.
    std::vector<std::string> take_notes();
    // What the host's service in `slot` returns from now on (0 by default).
    void set_service_result(unsigned slot, Word result) { service_results_.at(slot) = result; }
    // Runs a gauge routine of the header by word (3 to 9) with the words given.
    std::optional<Word> call_routine(unsigned header_word, std::span<const Word> arguments);

    // ModuleCaller
    std::optional<CallOutcome> call(const CallName& what, Address function, std::span<const Word> arguments,
                                    Returns returns) override;
    std::optional<double> call_double(const CallName& what, Address function,
                                      std::span<const Word> arguments) override;
    void fault(std::string message) override;
    void warn(std::string message) override;
    void note(const std::string& key, std::string message) override;

    // ServiceHandler
    Word element_list_query(Address first) override;
    Word element_list_install(Address first, Word word) override;
    Word element_list_initialize(Address first) override;
    Word element_list_update(Address first) override;
    Word element_list_generate(Address first, Word word) override;
    Word element_list_plot(Address first) override;
    Word element_list_kill(Address first) override;
    Word mouse_list_install(Address list, Address gauge, Address background_size) override;
    Word mouse_list_register(Address list, Address gauge) override;
    Word mouse_list_unregister(Address list, Address gauge) override;
    Word trigger_key_event(Word event_id, Word value) override;
    Word initialize_var(Address variable) override;
    Word lookup_var(Address variable) override;
    [[noreturn]] void unserved_service(unsigned slot) override;
    void service_failed(const char* service, const char* error) noexcept override;
    bool module_call_abandoned() const noexcept override { return module_fault_.has_value(); }

private:
    void call_ended_early(const CallName& what, CallEnd end, const ProcessorFault& processor_fault);
    void report_broken_convention(const CallName& what, Address function, std::size_t argument_count,
                                  const CallOutcome& outcome);
    void module_faulted(std::string message);
    Word served(unsigned slot, const char* service, std::initializer_list<Word> arguments);
    bool send_gauge_message(std::int32_t message, Word extra);
    void refuse_after_stop(const char* what) const;
    void check_gauge(const char* service, Address gauge);
    // The update's module calls, inside one ActiveHandler and WatchedCall.
    void update_calls();

    PanelOptions options_;
    GaugeModule module_;
    GaugeModel model_;
    SimulationVariables variables_;
    ElementEngine elements_;
    MouseInput mouse_;
    std::optional<HeldButton> held_;
    std::array<Word, ServiceTable::slot_count> service_results_{};
    std::deque<ServiceCall> service_log_;
    std::vector<KeyEvent> key_events_;
    std::vector<std::string> faults_;
    std::optional<std::string> module_fault_;
    bool module_fault_taken_ = false;
    std::vector<std::string> warnings_;
    std::vector<std::string> note_keys_;
    std::vector<std::string> notes_;
    unsigned updates_ = 0;
    // Calls of this panel that made their ActiveHandler and WatchedCall and
    // have not returned; the calls the module makes inside them need neither.
    unsigned calls_in_progress_ = 0;
    std::uint64_t clock_base_ns_ = 0;  // the simulated machine's clock when the panel was made
    // The time of the update after `clock_step_of_` updates, and the
    // nanosecond's fraction (in rate-ths) it is short of; the step between
    // two updates likewise.
    unsigned clock_step_of_ = ~0U;
    std::uint64_t clock_next_ns_ = 0;
    unsigned clock_next_remainder_ = 0;
    unsigned clock_step_ns_ = 0;
    unsigned clock_step_remainder_ = 0;
    // The header's routines (query to kill) and, for version 700, its gauge
    // callback, read once at load: a call finds its routine here, not
    // through a probed read of the module's memory.
    std::array<Address, layout::header::kill - layout::header::query + 1> routines_{};
    Address gauge_callback_ = 0;
    // Variables lookup_var made current once through probed reads and
    // writes, which showed their words there: read and written directly
    // since. A few: a gauge looks up the same variables at every update.
    struct CheckedVariable {
        Address address = 0;
        SimulationVariables::Source source;
    };
    static constexpr std::size_t checked_variables_max = 16;
    std::array<CheckedVariable, checked_variables_max> checked_variables_{};
    std::size_t checked_variable_count_ = 0;
    bool started_ = false;
    bool stopped_ = false;
};

}  // namespace host
