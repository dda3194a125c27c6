// The simulated machine's control plane: what the host and the tests use to
// drive and watch the simulated Windows layer (the Linux build's Windows, and
// the simulated machine the Windows host carries). Modules never include
// this header; they see only the Windows API.
//
// One machine per process, shared by every simulated device:
// - the journal: every call a module makes into the simulated layer, in
//   order, with its arguments and result as text;
// - the fault plan: rules that make the Nth call (or every call from the Nth)
//   of a named function fail with a given error code, optionally only calls
//   one of whose arguments matches a pattern, or end the process there;
// - the clock: simulated time that the panel's ticks advance and that
//   GetTickCount, timeGetTime and every device's play position read;
// - the modal answer queue: the answers that message boxes and the open-file
//   dialog take, in order, and a record of what each window was shown;
// - the drives: Windows paths (drive letter, either slash, names matched
//   without regard to case) mapped onto host folders, behind every file
//   function a module calls;
// - process exit: what ExitProcess and the C runtime's exit do instead of
//   ending the host;
// - the devices: the CD drive, the audio mixer, the DirectSound objects and
//   DirectShow filter graphs the modules made and the threads' COM
//   apartments.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace winsim {

struct JournalEntry {
    std::uint64_t sequence = 0;          // 1 for the first call after reset()
    std::string function;                // "CreateDirectoryA"
    std::vector<std::string> arguments;  // texts in double quotes, numbers in decimal, handles in hex
    std::string result;                  // as text, e.g. "1", "0x10000", "\"playing\""
    bool injected = false;               // the fault plan made this call fail
    std::uint64_t clock_ns = 0;          // simulated time of the call
    std::string caller;                  // the loaded module that made the call ("radio.so"), empty for others
    bool returned = false;               // false while the call runs, and for good when it jumped out
    std::int64_t error = 0;              // the error the call reported when it failed (last error, errno, ...)
};

// One line of a journal entry: `CreateDirectoryA("D:\\Sim") = 1`, with
// " [injected]" after an injected failure.
// A failure's error follows the result (`= 0, error 183`), and a call that
// has not returned reads `CreateDirectoryA("D:\\Sim") did not return`.
std::string describe(const JournalEntry& entry);

// What a rule does to the call it chooses.
enum class FaultAction {
    fail,         // the call fails with the rule's error
    end_process,  // the process ends in the call, as a process killed there ends: with the rule's
                  // error as its exit status, at once (_exit): nothing runs after it, no buffer of the
                  // process (a C runtime stream's) reaches its file, what the kernel was given stays
};

struct FaultRule {
    std::string function;          // exact name, e.g. "CreateDirectoryA"
    std::uint64_t nth = 1;         // the Nth matching call after the rule was planned, from 1
    bool from_then_on = false;     // and every matching call after it
    std::string argument_pattern;  // empty: every call matches; else a glob (* and ?), matched without
                                   // regard to case against each argument's text without its quotes
    std::int64_t error = 0;        // the error the call fails with (last error, MCI code, HRESULT, ...)
    FaultAction action = FaultAction::fail;
};

enum class ModalKind { message_box, open_file };

struct ModalAnswer {
    ModalKind kind = ModalKind::message_box;
    int button = 0;                   // message box: the id of the button pressed (IDOK 1 ... IDNO 7)
    std::optional<std::string> path;  // open-file dialog: the Windows path chosen, or cancel
};

struct ModalShown {
    ModalKind kind = ModalKind::message_box;
    // message box
    std::string text, caption;
    std::uint32_t style = 0;
    // open-file dialog; the filter's NUL-separated pairs joined with '|'
    std::string filter, title, initial_folder;
    std::uint32_t flags = 0;
    // how it was answered: "6" (a button id), a path, "cancel", or "none"
    // when no fitting answer was queued
    std::string answer;
    std::uintptr_t owner = 0;  // the owner window handle the module passed
};

// The ids of the buttons a message box of `style` has (its low four bits), in
// order; empty for a style the machine does not know.
std::vector<int> message_box_button_ids(std::uint32_t style);

// The window GetActiveWindow gives: the simulator's panel window, which
// exists only as this handle. IsWindow accepts it; messages to it are taken
// and dropped; it cannot be destroyed.
inline constexpr std::uintptr_t panel_window = 0x00010010;

// -- devices: the CD drive, the audio mixer, DirectSound and COM

// A track of a disc in the simulated CD drive.
struct CdTrack {
    std::uint32_t milliseconds = 0;
    bool audio = true;  // else a data track
};

struct CdDriveState {
    bool installed = false;
    bool door_open = false;
    std::vector<CdTrack> tracks;  // the disc's; empty without a disc
    // As "status cdaudio mode" answers: "not ready" (no disc), "open"
    // (door open), "stopped", "playing", "paused".
    std::string mode;
    unsigned track = 0;             // the track at the position; 0 without a disc
    std::uint64_t position_ms = 0;  // from the start of the disc
    unsigned open_devices = 0;      // MCI devices open on the drive
};

enum class MixerKind {
    none,          // no mixer device: mixerOpen fails
    no_cd_line,    // speakers and wave output only
    no_cd_volume,  // a CD audio line without a volume control
    cd_volume,     // a CD audio line with a volume control
};

struct MixerSetup {
    MixerKind kind = MixerKind::no_cd_line;
    // The CD volume control's bounds and its value before any set.
    std::uint32_t minimum = 0, maximum = 65535, value = 65535;
};

struct MixerState {
    MixerSetup setup;
    std::vector<std::uint32_t> cd_volume;  // per channel (left, right); empty without the control
    unsigned open_handles = 0;
    unsigned volume_sets = 0;  // successful sets of the CD volume
};

struct SoundDeviceRecord {
    unsigned number = 0;  // from 1, in the order the objects were made
    bool initialized = false;
    std::uint32_t cooperative_level = 0;  // 0 until SetCooperativeLevel
    std::uintptr_t window = 0;
    unsigned references = 0;  // 0: released
};

struct SoundBufferRecord {
    unsigned number = 0;         // from 1, in the order the buffers were made
    unsigned device = 0;         // the number of the device that made it
    std::uint32_t flags = 0;     // DSBCAPS_*
    std::uint16_t format_tag = 0, channels = 0, bits_per_sample = 0, block_align = 0;
    std::uint32_t samples_per_second = 0, bytes_per_second = 0;
    std::vector<std::uint8_t> data;  // the buffer's bytes as the module left them
    std::int32_t volume = 0, pan = 0;
    std::uint32_t frequency = 0;
    unsigned plays = 0;              // successful Play calls
    std::uint32_t last_play_flags = 0;
    bool playing = false;            // at the machine's clock
    unsigned references = 0;         // 0: released
};

enum class ComApartment { none, single_threaded, multithreaded };

// What the filter graph's source filters recognise in a file: a WAV by its
// RIFF/WAVE header (its duration from the header), MPEG audio by an ID3 tag
// or a frame sync, MIDI by "MThd" (or RIFF/RMID), Windows Media by the ASF
// header object.
enum class MediaKind { wav, mp3, midi, wma };

enum class MediaGraphState { stopped, paused, running };

struct MediaFileRecord {
    std::string path;  // the Windows path as RenderFile was given it
    MediaKind kind = MediaKind::wav;
    std::uint64_t duration_ns = 0;
};

struct MediaEventRecord {
    std::int32_t code = 0;  // EC_COMPLETE (1), EC_USERABORT (2), ...
    std::intptr_t param1 = 0, param2 = 0;
};

// One interface of a graph and the references held through it: what its
// QueryInterface and AddRef gave minus what its Release took back (below 0
// when a module released through another interface than it was given).
struct MediaInterfaceReferences {
    std::string name;  // "IGraphBuilder", "IMediaControl", ...
    int references = 0;
};

struct MediaGraphRecord {
    unsigned number = 0;                 // from 1, in the order the graphs were made
    std::vector<MediaFileRecord> files;  // rendered into the graph, in order
    std::uint64_t duration_ns = 0;       // the longest file's; 0 with none
    MediaGraphState state = MediaGraphState::stopped;
    std::uint64_t position_ns = 0;       // at the machine's clock
    std::uint64_t stop_ns = 0;           // where play ends: the duration unless a stop position was set
    std::int32_t volume = 0, balance = 0;
    unsigned runs = 0, pauses = 0, stops = 0;  // successful Run, Pause and Stop calls
    unsigned seeks = 0;                  // successful SetPositions calls that moved a position
    unsigned ends = 0;                   // times the play reached its stop position (each queued EC_COMPLETE)
    std::vector<MediaEventRecord> events;  // queued, not yet taken by GetEvent
    unsigned events_taken = 0, events_freed = 0;
    std::uintptr_t notify_window = 0;    // as SetNotifyWindow named it; 0 for none
    std::int32_t notify_message = 0;
    std::intptr_t notify_data = 0;
    std::int32_t notify_flags = 0;       // AM_MEDIAEVENT_NONOTIFY: no message posted
    unsigned references = 0;             // the object's; 0: released
    std::vector<MediaInterfaceReferences> interfaces;
};

class Machine {
public:
    static Machine& instance();

    // Back to the start: empty journal, no fault rules, clock 0, no answers
    // or records, only drive Z: (the host's root, as Wine maps it), current
    // directory and temporary folder as after start, module names cleared.
    void reset();

    // -- journal: the most recent calls (at most 10000; older ones are dropped)
    std::vector<JournalEntry> journal() const;
    void clear_journal();
    // Entries are recorded only while recording is on (on after reset()).
    void set_journal_recording(bool on);

    // -- fault plan
    void plan_fault(FaultRule rule);
    void clear_faults();
    // Faults the plan has injected so far.
    std::uint64_t injected_faults() const;

    // -- clock, in nanoseconds of simulated time; never goes back.
    std::uint64_t clock_ns() const;
    void set_clock_ns(std::uint64_t now);

    // -- modal windows
    void queue_answer(ModalAnswer answer);
    std::size_t queued_answers() const;
    std::vector<ModalShown> shown() const;
    // Problems since the last call, one sentence each: a window that opened
    // with no answer queued or with an answer of the other kind queued next,
    // an answer the window cannot take. The window returns as if it failed
    // or was cancelled; the caller reports these as script errors.
    std::vector<std::string> take_modal_errors();
    // Who answers a window that opens with no answer queued (a person at the
    // live bench): called with what the window shows, on the thread that
    // opened it and without the machine held, so it may wait; its answer is
    // taken as if it had been queued, nothing leaves the window unanswered.
    // An empty function sets none (the default, and after reset()).
    using ModalResponder = std::function<std::optional<ModalAnswer>(const ModalShown&)>;
    void set_modal_responder(ModalResponder responder);

    // -- drives and files
    // Maps "D:" (letter without regard to case) onto a host folder, which must exist.
    // Returns false, with a reason, when it does not.
    bool map_drive(char letter, const std::string& host_folder, std::string* reason = nullptr);
    void unmap_drive(char letter);
    // The host path a Windows path leads to: absolute ("D:\x"), rooted on the
    // current drive ("\x") or relative to the current directory; '/' and '\'
    // both separate; ".." stops at the drive's root; each existing name is
    // found without regard to case, names that do not exist are kept as
    // written. Nothing for a path on a drive that is not mapped, a UNC path
    // or a device name. `reason` says why.
    std::optional<std::string> host_path(const std::string& windows_path, std::string* reason = nullptr) const;
    // The Windows path of a host path, on the drive whose folder holds it
    // (Z: holds everything), with its letters as on disk.
    std::string windows_path(const std::string& host_path) const;
    // What GetModuleFileNameA gives for the module loaded from `host_module_path`
    // from now on (its Windows path on Z: otherwise).
    void set_module_file_name(const std::string& host_module_path, const std::string& windows_path);
    // The Windows host: a module its own loader loaded (its module handle),
    // whose calls into the simulated layer the journal names by its file
    // name and whose GetModuleFileNameA the machine answers. The Linux
    // build's modules come through the simulated LoadLibraryA instead.
    void adopt_module(void* module_handle);
    std::string current_directory() const;  // Windows path
    bool set_current_directory(const std::string& windows_path);
    std::string temp_path() const;          // Windows path ending in a backslash
    void set_temp_path(const std::string& windows_path);

    // -- the CD drive behind the MCI "cdaudio" device (none after reset())
    // An empty drive with its door closed, or no drive at all.
    void set_cd_drive(bool installed);
    // The drive's door closes on a disc with these tracks (installing a drive).
    void insert_cd(std::vector<CdTrack> tracks);
    // The door opens and the disc is taken out.
    void eject_cd();
    // The door opened or closed from outside; play stops when it opens.
    void set_cd_door(bool open);
    CdDriveState cd_drive() const;

    // -- the audio mixer (after reset(): one mixer without a CD audio line)
    void set_mixer(MixerSetup setup);
    MixerState mixer() const;

    // -- DirectSound objects the modules made since reset(), released ones too
    std::vector<SoundDeviceRecord> sound_devices() const;
    std::vector<SoundBufferRecord> sound_buffers() const;
    // The same records with their `data` left empty, for a look made often
    // (the live bench's sound capture at every tick) ...
    std::vector<SoundBufferRecord> sound_buffers_without_data() const;
    // ... and the bytes of buffer `number` (from 1) as the module left them,
    // asked for when it plays; nothing for a number no buffer has.
    std::optional<std::vector<std::uint8_t>> sound_buffer_data(unsigned number) const;

    // -- COM on the calling thread
    // The apartment the thread is in before a module initialises COM, as if
    // the host had entered it (once); none after reset(). A module's
    // CoInitialize on a thread in the multithreaded one gives RPC_E_CHANGED_MODE.
    void set_com_apartment(ComApartment apartment);
    // How many initialisations of COM the calling thread holds.
    unsigned com_initializations() const;

    // -- DirectShow filter graphs the modules made since reset(): those not
    // released and the 32 released last (older released ones are forgotten)
    std::vector<MediaGraphRecord> media_graphs() const;
    // The graphs not released only, for a look every tick.
    std::vector<MediaGraphRecord> live_media_graphs() const;
    // How long a recognised MP3, MIDI or WMA file plays (10 s after reset());
    // a WAV plays for as long as its header says.
    void set_media_duration(MediaKind kind, std::uint64_t duration_ns);
    std::uint64_t media_duration(MediaKind kind) const;
    // Graph `number` (from 1) queues an event, as one of its filters would,
    // and posts its notification message when a window is set for it. False
    // when there is no such graph or it has been released.
    bool queue_media_event(unsigned number, MediaEventRecord event);

    // -- process exit
    // Called by ExitProcess, and by a module's exit, _exit and _Exit (the C
    // runtime's, wrapped at link time), with the function's name and the exit
    // code; it must not return (the host leaves the module call). Without a
    // handler they end the process.
    void set_exit_handler(std::function<void(const char* function, unsigned code)> handler);

    // -- window messages
    // Whether any thread has a posted message waiting, without a journaled
    // call: the host's message pump asks it at every update and calls
    // PeekMessageA only when there is something to take.
    bool messages_waiting() const;

private:
    Machine();
    struct State;
    State* state_;
};

}  // namespace winsim
