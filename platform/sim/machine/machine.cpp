// The control plane of the simulated machine.
#include "platform/sim/machine/machine.h"

#include "platform/sim/comdlg32/comdlg32_state.h"
#include "platform/sim/dsound/dsound_state.h"
#include "platform/sim/kernel32/kernel32_state.h"
#include "platform/sim/machine/machine_state.h"
#include "platform/sim/ole32/ole32_state.h"
#include "platform/sim/quartz/quartz_state.h"
#include "platform/sim/winmm/winmm_state.h"

namespace winsim {

// The whole machine: the control plane's state and each DLL's, under its
// one lock.
struct WholeMachine : MachineState {
    Kernel32State kernel32;
    Comdlg32State comdlg32;
    WinmmState winmm;
    DsoundState dsound;
    Ole32State ole32;
    QuartzState quartz;

    void reset_all() {
        reset();
        kernel32.reset();
        comdlg32.reset();
        winmm.reset();
        dsound.reset();
        ole32.reset();
        quartz.reset();
    }
};

namespace {

WholeMachine* shared_state = nullptr;

WholeMachine& whole(MachineState& machine) { return static_cast<WholeMachine&>(machine); }

}  // namespace

struct Machine::State : WholeMachine {};

MachineState& machine_state() {
    Machine::instance();
    return *shared_state;
}

Kernel32State& Kernel32State::held(MachineState& machine) { return whole(machine).kernel32; }
Comdlg32State& Comdlg32State::held(MachineState& machine) { return whole(machine).comdlg32; }
WinmmState& WinmmState::held(MachineState& machine) { return whole(machine).winmm; }
DsoundState& DsoundState::held(MachineState& machine) { return whole(machine).dsound; }
Ole32State& Ole32State::held(MachineState& machine) { return whole(machine).ole32; }
QuartzState& QuartzState::held(MachineState& machine) { return whole(machine).quartz; }

void MachineState::reset() {
    journal.reset();
    faults.reset();
    clock_ns = 0;
    modal.reset();
    modal_responder.reset();
    drives.reset();
}

std::string describe(const JournalEntry& entry) {
    std::string line = entry.function + "(";
    for (std::size_t i = 0; i < entry.arguments.size(); ++i) {
        if (i != 0) line += ", ";
        line += entry.arguments[i];
    }
    line += ")";
    if (!entry.returned)
        line += " did not return";
    else if (!entry.result.empty())
        line += " = " + entry.result;
    if (entry.error != 0) line += ", error " + std::to_string(entry.error);
    if (entry.injected) line += " [injected]";
    return line;
}

Machine& Machine::instance() {
    // Never destroyed: modules may still call in while the process ends.
    static Machine* const machine = new Machine;
    return *machine;
}

Machine::Machine() : state_(new State) {
    state_->reset_all();
    shared_state = state_;
}

void Machine::reset() {
    std::lock_guard guard(state_->mutex);
    state_->reset_all();
}

std::vector<JournalEntry> Machine::journal() const {
    std::lock_guard guard(state_->mutex);
    const auto& entries = state_->journal.entries();
    return std::vector<JournalEntry>(entries.begin(), entries.end());
}

void Machine::clear_journal() {
    std::lock_guard guard(state_->mutex);
    state_->journal.clear();
}

void Machine::set_journal_recording(bool on) {
    std::lock_guard guard(state_->mutex);
    state_->journal.set_recording(on);
}

void Machine::plan_fault(FaultRule rule) {
    std::lock_guard guard(state_->mutex);
    state_->faults.plan(std::move(rule));
}

void Machine::clear_faults() {
    std::lock_guard guard(state_->mutex);
    state_->faults.clear();
}

std::uint64_t Machine::injected_faults() const {
    std::lock_guard guard(state_->mutex);
    return state_->faults.injected();
}

std::uint64_t Machine::clock_ns() const { return state_->clock_ns.load(); }

void Machine::set_clock_ns(std::uint64_t now) {
    // The clock only moves forward. A panel moves it at every update, so
    // the lock is taken only when a filter graph is watched: a graph that
    // starts meanwhile is looked at from the next step, as if it had
    // started after this one.
    std::uint64_t was = state_->clock_ns.load(std::memory_order_relaxed);
    while (now > was && !state_->clock_ns.compare_exchange_weak(was, now)) {
    }
    if (!state_->quartz.media.watching()) return;
    std::vector<MediaNotification> notifications;
    {
        std::lock_guard guard(state_->mutex);
        // Filter graphs that reach the end of their media tell their windows.
        notifications = state_->quartz.media.reach(state_->clock_ns);
    }
    post_media_notifications(notifications);
}

void Machine::queue_answer(ModalAnswer answer) {
    std::lock_guard guard(state_->mutex);
    state_->modal.queue(std::move(answer));
}

std::size_t Machine::queued_answers() const {
    std::lock_guard guard(state_->mutex);
    return state_->modal.queued();
}

std::vector<ModalShown> Machine::shown() const {
    std::lock_guard guard(state_->mutex);
    return state_->modal.shown();
}

std::vector<std::string> Machine::take_modal_errors() {
    std::lock_guard guard(state_->mutex);
    return state_->modal.take_errors();
}

void Machine::set_modal_responder(ModalResponder responder) {
    std::lock_guard guard(state_->mutex);
    state_->modal_responder = responder ? std::make_shared<const ModalResponder>(std::move(responder)) : nullptr;
}

void ask_modal_responder(const ModalShown& shown) {
    std::shared_ptr<const Machine::ModalResponder> responder;
    {
        MachineLock machine;
        if (machine->modal.queued() != 0 || !machine->modal_responder) return;
        responder = machine->modal_responder;
    }
    std::optional<ModalAnswer> answer = (*responder)(shown);
    if (!answer) return;
    MachineLock machine;
    machine->modal.queue(std::move(*answer));
}

bool Machine::map_drive(char letter, const std::string& host_folder, std::string* reason) {
    std::lock_guard guard(state_->mutex);
    return state_->drives.map(letter, host_folder, reason);
}

void Machine::unmap_drive(char letter) {
    std::lock_guard guard(state_->mutex);
    state_->drives.unmap(letter);
}

std::optional<std::string> Machine::host_path(const std::string& windows_path, std::string* reason) const {
    std::lock_guard guard(state_->mutex);
    ResolvedPath resolved = state_->drives.resolve(windows_path);
    if (!resolved.ok) {
        if (reason != nullptr) *reason = resolved.reason;
        return std::nullopt;
    }
    return resolved.host;
}

std::string Machine::windows_path(const std::string& host_path) const {
    std::lock_guard guard(state_->mutex);
    return state_->drives.windows_path(host_path);
}

void Machine::set_module_file_name(const std::string& host_module_path, const std::string& windows_path) {
    std::lock_guard guard(state_->mutex);
    state_->kernel32.name_module(host_module_path, windows_path);
}

std::string Machine::current_directory() const {
    std::lock_guard guard(state_->mutex);
    return state_->drives.current_directory();
}

bool Machine::set_current_directory(const std::string& windows_path) {
    std::lock_guard guard(state_->mutex);
    return state_->drives.set_current_directory(windows_path, nullptr, nullptr);
}

std::string Machine::temp_path() const {
    std::lock_guard guard(state_->mutex);
    return state_->drives.temp_path();
}

void Machine::set_temp_path(const std::string& windows_path) {
    std::lock_guard guard(state_->mutex);
    state_->drives.set_temp_path(windows_path);
}

void Machine::set_cd_drive(bool installed) {
    std::lock_guard guard(state_->mutex);
    state_->winmm.cd_drive.install(installed);
}

void Machine::insert_cd(std::vector<CdTrack> tracks) {
    std::lock_guard guard(state_->mutex);
    state_->winmm.cd_drive.insert(std::move(tracks));
}

void Machine::eject_cd() {
    std::lock_guard guard(state_->mutex);
    state_->winmm.cd_drive.eject(state_->clock_ns);
}

void Machine::set_cd_door(bool open) {
    std::lock_guard guard(state_->mutex);
    state_->winmm.cd_drive.set_door(open, state_->clock_ns);
}

CdDriveState Machine::cd_drive() const {
    std::lock_guard guard(state_->mutex);
    CdDriveState drive = state_->winmm.cd_drive.state(state_->clock_ns);
    drive.open_devices = state_->winmm.mci.count();
    return drive;
}

void Machine::set_mixer(MixerSetup setup) {
    std::lock_guard guard(state_->mutex);
    state_->winmm.mixer.configure(setup);
}

MixerState Machine::mixer() const {
    std::lock_guard guard(state_->mutex);
    return state_->winmm.mixer.state();
}

std::vector<SoundDeviceRecord> Machine::sound_devices() const {
    std::lock_guard guard(state_->mutex);
    return state_->dsound.sound.devices();
}

std::vector<SoundBufferRecord> Machine::sound_buffers() const {
    std::lock_guard guard(state_->mutex);
    return state_->dsound.sound.buffers(state_->clock_ns);
}

std::vector<SoundBufferRecord> Machine::sound_buffers_without_data() const {
    std::lock_guard guard(state_->mutex);
    return state_->dsound.sound.buffers(state_->clock_ns, false);
}

std::optional<std::vector<std::uint8_t>> Machine::sound_buffer_data(unsigned number) const {
    std::lock_guard guard(state_->mutex);
    return state_->dsound.sound.buffer_data(number);
}

std::vector<MediaGraphRecord> Machine::media_graphs() const {
    std::lock_guard guard(state_->mutex);
    return state_->quartz.media.records(state_->clock_ns);
}

std::vector<MediaGraphRecord> Machine::live_media_graphs() const {
    std::lock_guard guard(state_->mutex);
    return state_->quartz.media.live_records(state_->clock_ns);
}

void Machine::set_media_duration(MediaKind kind, std::uint64_t duration_ns) {
    std::lock_guard guard(state_->mutex);
    state_->quartz.media.set_duration(kind, duration_ns);
}

std::uint64_t Machine::media_duration(MediaKind kind) const {
    std::lock_guard guard(state_->mutex);
    return state_->quartz.media.duration(kind);
}

bool Machine::queue_media_event(unsigned number, MediaEventRecord event) {
    std::optional<MediaNotification> notification;
    {
        std::lock_guard guard(state_->mutex);
        const auto graph = state_->quartz.media.alive(number);
        if (graph == nullptr) return false;
        notification = graph->queue(event);
    }
    if (notification) post_media_notifications({*notification});
    return true;
}

void Machine::set_com_apartment(ComApartment apartment) {
    std::lock_guard guard(state_->mutex);
    ComThread& thread = state_->ole32.com.thread();
    thread.apartment = apartment;
    thread.initializations = apartment == ComApartment::none ? 0 : 1;
}

unsigned Machine::com_initializations() const {
    std::lock_guard guard(state_->mutex);
    return state_->ole32.com.thread().initializations;
}

void Machine::set_exit_handler(std::function<void(const char* function, unsigned code)> handler) {
    std::lock_guard guard(state_->mutex);
    if (!handler) {
        state_->exit_handler = nullptr;
        return;
    }
    state_->exit_handlers.push_back(std::move(handler));
    state_->exit_handler = &state_->exit_handlers.back();
}

}  // namespace winsim
