// The fault sweep and the crash sweep of the radio's settings, on the real
// radio module under a panel. A flight: install, a CD track, power, FM with
// a preset assigned through the open-file dialog and played, the volume
// held up, AM and back to CD, then the kill. The fault sweep fails, for
// every function the radio calls, its 1st call, then its 2nd, ... until a
// run does not reach the failure; after each run the host is running,
// nothing the radio opened is open, and the settings file is the old one or
// a new one, whole. The crash sweep ends the process at each call of the
// install's reading and of the kill's save; the next install then finds the
// old settings or the new ones, whole.
//
// Each run is a child process, so that every run starts with the module
// freshly loaded and a crash ends only its run; the test process itself
// starts no thread.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/panel.h"
#include "platform/sim/machine/machine.h"
#include "platform/tests/machine_fixture.h"

namespace radio_testing {
namespace {

using winsim::FaultAction;
using winsim::FaultRule;
using winsim::JournalEntry;
using winsim::Machine;

const std::string radio_module = std::string(GAUGE_MODULE_DIR) + "/radio.so";
constexpr const char* settings_name = "Sim/Gauges/radio.dat";
constexpr int crash_status = 86;
constexpr host::Word left_click = 0x20000000;  // a single left click

// The error an injected failure reports, in the way the function reports errors.
std::int64_t failure_for(const std::string& function) {
    if (function == "fopen" || function == "remove" || function == "rename") return 13;           // EACCES
    if (function.rfind("mci", 0) == 0) return 0x100 + 6;                                          // MCIERR_HARDWARE
    if (function.rfind("mixer", 0) == 0) return 1;                                                // MMSYSERR_ERROR
    if (function.find("::") != std::string::npos || function.rfind("Co", 0) == 0) return static_cast<std::int32_t>(0x80004005);  // E_FAIL
    if (function == "GetOpenFileNameA") return 0xFFFF;                                            // CDERR_DIALOGFAILURE
    return 5;                                                                                     // ERROR_ACCESS_DENIED
}

// A call that releases what the radio holds: when it is the one made to
// fail, the object stays as the failed call left it.
bool releases(const JournalEntry& entry) {
    const std::string& f = entry.function;
    return f == "CloseHandle" || f == "mixerClose" || f == "DestroyWindow" || f == "UnregisterClassA" ||
           f == "CoUninitialize" || f.ends_with("::Release") || f.ends_with("::Stop") ||
           (f == "mciSendCommandA" && entry.arguments.size() > 1 && entry.arguments[1] == "MCI_CLOSE");
}

// The lines of a settings file, each ended by CR LF; nothing when a line
// is not ended so.
std::optional<std::vector<std::string>> crlf_lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) return std::nullopt;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Whether `written` is a whole settings file (27 lines, the volumes numbers
// of 0 to 100) that a fault-free install read as `rewritten` shows: the same
// names and volumes. Paths and the folder may come back in the other form
// (relative or as stored) when a failure kept the save from finding them.
bool same_settings(const std::string& written, const std::string& rewritten) {
    const auto first = crlf_lines_of(written), second = crlf_lines_of(rewritten);
    if (!first || !second || first->size() != 27 || second->size() != 27) return false;
    for (int line : {25, 26}) {
        const std::string& volume = (*first)[line];
        if (volume.size() != 3 || volume.find_first_not_of(" 0123456789") != std::string::npos) return false;
        const int percent = std::atoi(volume.c_str());
        if (percent < 0 || percent > 100) return false;
    }
    for (int line = 0; line < 24; line += 2)
        if ((*first)[line] != (*second)[line]) return false;
    return (*first)[25] == (*second)[25] && (*first)[26] == (*second)[26];
}

struct RunReport {
    bool reached = false;      // the planned call was made
    bool ended = false;        // the module ended the process (ExitProcess, exit)
    bool release_failed = false;
    std::vector<std::string> problems;  // host faults, objects left open
    std::string settings_after;         // the settings file after the kill
    bool whole_new = false;             // a new file that a fault-free install and kill give back unchanged
    // The reference run: every call the radio made, in order, and where the
    // install's reading and the kill begin and end.
    std::vector<std::string> calls;
    std::size_t kill_from = 0;
};

class SettingsSweep : public winsim::testing::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // As the radio writes it, so that a fault-free install and kill give it back.
        old_settings_ = lines({"tune.wav", ".\\Music\\tune.wav"}, " 70", " 30");
    }

    static std::string lines(const std::vector<std::string>& first, const std::string& file, const std::string& cd) {
        std::string text;
        for (const std::string& line : first) text += line + "\r\n";
        for (std::size_t n = first.size(); n < 24; ++n) text += "No file assigned.\r\n";
        return text + ".\\Music\\\r\n" + file + "\r\n" + cd + "\r\n";
    }

    // The drive as each run finds it: the old settings beside the module, a
    // sound file to assign.
    void lay_out() {
        std::filesystem::remove_all(root() / "Sim");
        std::filesystem::remove_all(root() / "Temp");
        std::filesystem::create_directories(root() / "Sim" / "Gauges");
        std::filesystem::create_directories(root() / "Temp");
        std::filesystem::create_directories(root() / "Music");
        std::filesystem::copy_file(RADIO_TUNE_WAV, root() / "Music" / "tune.wav",
                                   std::filesystem::copy_options::overwrite_existing);
        write_file(settings_name, old_settings_);
    }

    void machine_set_up() {
        Machine& m = machine();
        m.reset();
        m.map_drive('D', root().string());
        m.set_current_directory("D:\\");
        m.set_temp_path("D:\\Temp");
        m.set_cd_drive(true);
        m.insert_cd({{180000, true}, {200000, true}});
        m.set_mixer({.kind = winsim::MixerKind::cd_volume});
        m.set_module_file_name(radio_module, "D:\\Sim\\Gauges\\Radio.gau");
        m.set_modal_responder([](const winsim::ModalShown& shown) -> std::optional<winsim::ModalAnswer> {
            winsim::ModalAnswer answer;
            answer.kind = shown.kind;
            if (shown.kind == winsim::ModalKind::open_file)
                answer.path = "D:\\Music\\tune.wav";
            else
                answer.button = winsim::message_box_button_ids(shown.style).empty()
                                    ? 1
                                    : winsim::message_box_button_ids(shown.style).front();
            return answer;
        });
    }

    // In the child: the flight, with `rule` planned from its start.
    RunReport fly(const std::optional<FaultRule>& rule, bool round_trip) {
        RunReport report;
        machine_set_up();
        if (rule) machine().plan_fault(*rule);
        auto* panel = new host::Panel(radio_module);  // never destroyed: a destructor would kill the gauge
        const auto process_ended = [&] {
            for (const JournalEntry& entry : machine().journal())
                if (entry.function == "ExitProcess" || entry.function == "exit" || entry.function == "_exit")
                    return true;
            return false;
        };
        const auto faults = [&] {
            for (const std::string& fault : panel->take_faults())
                if (fault.find("ended the process") == std::string::npos) report.problems.push_back(fault);
            if (panel->module_fault()) report.problems.push_back("module fault: " + *panel->module_fault());
        };
        std::vector<std::function<void()>> steps = {
            [&] { panel->start(); },
            [&] { panel->update(); },
            [&] { panel->click(440, 20, left_click); },  // power: the CD plays track 1
            [&] { panel->update(); },
            [&] { panel->click(388, 120, left_click); },  // next track
            [&] { panel->update(); },
            [&] { panel->click(440, 81, left_click); },  // FM
            [&] { panel->press(197, 120, true); },                   // preset 2: the dialog
            [&] { panel->click(197, 120, left_click); },  // and played
            [&] { panel->update(); },
            [&] {
                panel->press(25, 65);  // the volume held up
                for (int n = 0; n < 4; ++n) panel->update();
                panel->release();
            },
            [&] { panel->click(440, 104, left_click); },  // AM
            [&] { panel->click(440, 60, left_click); },   // CD
            [&] { panel->update(); },
        };
        for (const auto& step : steps) {
            step();
            faults();
            if (process_ended() || panel->module_fault()) break;
        }
        report.ended = process_ended();
        if (!report.ended && !panel->module_fault()) {
            for (const JournalEntry& entry : machine().journal())
                report.kill_from += entry.caller.find("radio") != std::string::npos;
            panel->stop();
            faults();
            report.ended = process_ended();
        }
        const std::vector<JournalEntry> journal = machine().journal();
        for (const JournalEntry& entry : journal) {
            if (entry.caller.find("radio") != std::string::npos) report.calls.push_back(entry.function);
            if (entry.injected) {
                report.reached = true;
                report.release_failed = releases(entry);
            }
        }
        report.settings_after = read_file(settings_name);
        if (!report.ended && !report.release_failed) open_objects(journal, report.problems);
        if (round_trip && !report.ended && !report.release_failed) {
            machine().clear_faults();
            panel->start();
            panel->stop();
            report.whole_new = same_settings(report.settings_after, read_file(settings_name));
        }
        return report;
    }

    // What the radio left open after its kill: files, MCI devices, mixer
    // handles, DirectSound objects, filter graphs, COM, temporary files.
    void open_objects(const std::vector<JournalEntry>& journal, std::vector<std::string>& problems) const {
        std::set<std::string> files;
        for (const JournalEntry& entry : journal) {
            if (entry.caller.find("radio") == std::string::npos) continue;
            if (entry.function == "CreateFileA" && entry.result != "0xFFFFFFFF") files.insert(entry.result);
            if (entry.function == "CloseHandle" && entry.result == "1" && !entry.arguments.empty())
                files.erase(entry.arguments[0]);
        }
        for (const std::string& file : files) problems.push_back("file handle " + file + " left open");
        const Machine& m = Machine::instance();
        if (m.cd_drive().open_devices != 0) problems.push_back("an MCI device left open");
        if (m.mixer().open_handles != 0) problems.push_back("a mixer handle left open");
        for (const auto& device : m.sound_devices())
            if (device.references != 0) problems.push_back("a DirectSound device left");
        for (const auto& buffer : m.sound_buffers())
            if (buffer.references != 0) problems.push_back("a DirectSound buffer left");
        for (const auto& graph : m.media_graphs())
            if (graph.references != 0) problems.push_back("a filter graph left");
        if (m.com_initializations() != 0) problems.push_back("COM left initialised");
        if (!std::filesystem::is_empty(root() / "Temp")) problems.push_back("a temporary file left");
    }

    // Runs the flight in a child process and brings its report back.
    RunReport run(const std::optional<FaultRule>& rule, bool round_trip, int* status = nullptr) {
        lay_out();
        const std::filesystem::path report_path = root().parent_path() / (root().filename().string() + ".report");
        std::filesystem::remove(report_path);
        const pid_t child = ::fork();
        if (child == 0) {
            const RunReport report = fly(rule, round_trip);
            std::ofstream out(report_path, std::ios::binary);
            out << report.reached << ' ' << report.ended << ' ' << report.release_failed << ' ' << report.whole_new
                << ' ' << report.kill_from << ' ' << report.problems.size() << ' ' << report.calls.size() << '\n';
            for (const std::string& problem : report.problems) out << problem << '\n';
            for (const std::string& call : report.calls) out << call << '\n';
            out << report.settings_after.size() << '\n' << report.settings_after;
            out.close();
            ::_exit(0);
        }
        int child_status = 0;
        ::waitpid(child, &child_status, 0);
        if (status != nullptr) *status = child_status;
        RunReport report;
        std::ifstream in(report_path, std::ios::binary);
        std::size_t problems = 0, calls = 0;
        if (!(in >> report.reached >> report.ended >> report.release_failed >> report.whole_new >> report.kill_from >>
              problems >> calls)) {
            report.settings_after = read_file(settings_name);
            return report;
        }
        in.ignore();
        std::string line;
        for (std::size_t n = 0; n < problems && std::getline(in, line); ++n) report.problems.push_back(line);
        for (std::size_t n = 0; n < calls && std::getline(in, line); ++n) report.calls.push_back(line);
        std::size_t size = 0;
        in >> size;
        in.ignore();
        report.settings_after.resize(size);
        in.read(report.settings_after.data(), static_cast<std::streamsize>(size));
        std::filesystem::remove(report_path);
        return report;
    }

    // The functions the radio calls in the flight, each with its number of calls.
    std::map<std::string, std::size_t> functions_called(const RunReport& reference) const {
        std::map<std::string, std::size_t> functions;
        for (const std::string& call : reference.calls) ++functions[call];
        return functions;
    }

    std::string old_settings_;
};

bool in_shard(const std::string& function, int shard, int shards) {
    return static_cast<int>(std::hash<std::string>{}(function) % static_cast<std::size_t>(shards)) == shard;
}

class FaultSweep : public SettingsSweep, public ::testing::WithParamInterface<int> {};

constexpr int fault_shards = 4;

TEST_P(FaultSweep, EveryFailureLeavesTheHostRunningNothingOpenAndWholeSettings) {
    int status = 0;
    const RunReport reference = run(std::nullopt, false, &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ASSERT_TRUE(reference.problems.empty()) << reference.problems.front();
    ASSERT_FALSE(reference.ended);
    const std::string new_settings = reference.settings_after;
    ASSERT_NE(new_settings, old_settings_) << "the flight changes the settings";
    std::size_t functions = 0, runs = 0, injected = 0, old_kept = 0, new_written = 0, other_whole = 0;
    for (const auto& [function, calls] : functions_called(reference)) {
        if (!in_shard(function, GetParam(), fault_shards)) continue;
        ++functions;
        for (std::uint64_t nth = 1;; ++nth) {
            SCOPED_TRACE(function + " call " + std::to_string(nth));
            const FaultRule rule{.function = function, .nth = nth, .error = failure_for(function)};
            int status = 0;
            RunReport report = run(rule, true, &status);
            ++runs;
            // The run's process, host and module, ran to its report.
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the host went down, status " << status;
            if (!report.reached) break;
            ++injected;
            for (const std::string& problem : report.problems) ADD_FAILURE() << problem;
            const std::string& after = report.settings_after;
            if (after == old_settings_) {
                ++old_kept;
            } else if (after == new_settings) {
                ++new_written;
            } else {
                // A flight the failure changed (a preset not assigned, a level
                // not stepped) writes other settings: whole, so a fault-free
                // install and kill give them back unchanged.
                EXPECT_FALSE(report.ended) << "the process ended, yet the settings changed";
                EXPECT_TRUE(report.whole_new || report.release_failed) << "settings lost:\n" << after;
                EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 27) << after;
                // What the flight does not touch is kept: FM preset 1 and
                // every preset after FM 2, as the old file has them.
                const auto old_lines = crlf_lines_of(old_settings_), new_lines = crlf_lines_of(after);
                if (new_lines && new_lines->size() == 27) {
                    for (std::size_t line = 0; line < 24; ++line) {
                        if (line == 2 || line == 3) continue;
                        EXPECT_EQ((*new_lines)[line], (*old_lines)[line]) << "line " << line + 1;
                    }
                }
                ++other_whole;
            }
            ASSERT_LT(nth, calls + 50u) << "the failure is still reached past the calls of the reference run";
        }
    }
    std::printf("fault sweep, shard %d of %d: %zu functions, %zu runs, %zu failures injected; settings afterwards: "
                "%zu old, %zu new, %zu new of a changed flight, 0 lost\n",
                GetParam() + 1, fault_shards, functions, runs, injected, old_kept, new_written, other_whole);
}

INSTANTIATE_TEST_SUITE_P(Shard, FaultSweep, ::testing::Range(0, fault_shards));

// The process killed at every call of the install's reading and of the
// kill's save: the files are as the kill left them, and the next install
// finds the old settings or the new ones, whole.
TEST_F(SettingsSweep, AProcessKilledAtAnyStepOfTheSaveLeavesWholeSettings) {
    int reference_status = 0;
    const RunReport reference = run(std::nullopt, false, &reference_status);
    ASSERT_TRUE(WIFEXITED(reference_status) && WEXITSTATUS(reference_status) == 0);
    ASSERT_TRUE(reference.problems.empty()) << reference.problems.front();
    const std::string new_settings = reference.settings_after;
    // The calls of the kill up to its save's last step, and those of the
    // install up to its reading's last, by function and ordinal.
    std::map<std::string, std::uint64_t> ordinals;
    std::vector<std::pair<std::string, std::uint64_t>> steps;
    bool in_load = true, in_save = false, moved = false;
    for (std::size_t n = 0; n < reference.calls.size(); ++n) {
        const std::string& call = reference.calls[n];
        const std::uint64_t ordinal = ++ordinals[call];
        if (n == reference.kill_from) in_save = true;
        if (in_load || in_save) steps.emplace_back(call, ordinal);
        // The settings file is read with the install's first open; the save
        // ends when its file has taken the settings file's place, and the
        // call after that is the last step.
        if (call == "fopen") in_load = false;
        if (moved) in_save = moved = false;
        if (in_save && call == "MoveFileExA") moved = true;
    }
    ASSERT_GE(steps.size(), 8u);
    std::size_t crashes = 0, old_found = 0, new_found = 0;
    for (const auto& [function, ordinal] : steps) {
        SCOPED_TRACE(function + " call " + std::to_string(ordinal));
        int status = 0;
        run(FaultRule{.function = function, .nth = ordinal, .error = crash_status, .action = FaultAction::end_process},
            false, &status);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), crash_status) << "the process was not killed at that call";
        ++crashes;
        const std::string left = read_file(settings_name);
        EXPECT_TRUE(left == old_settings_ || left == new_settings) << "settings lost:\n" << left;
        old_found += left == old_settings_;
        new_found += left == new_settings;
        // The next install and kill, in a fresh process on the files the
        // killed one left: they read those settings whole and write them back.
        machine_set_up();
        const pid_t child = ::fork();
        if (child == 0) {
            auto* panel = new host::Panel(radio_module);
            panel->start();
            panel->stop();
            ::_exit(panel->take_faults().empty() ? 0 : 1);
        }
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(read_file(settings_name), left);
        EXPECT_FALSE(exists("Sim/Gauges/Radio.txt"));
    }
    std::printf("crash sweep: %zu steps of the install's reading and the kill's save, the process killed at each; "
                "the next install found the old settings %zu times, the new %zu times, 0 lost\n",
                crashes, old_found, new_found);
}

}  // namespace
}  // namespace radio_testing
