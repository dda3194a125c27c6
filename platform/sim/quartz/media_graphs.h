// The DirectShow filter graphs modules made on the simulated machine: each
// graph keeps its state in a record the machine lists for the control plane
// (released graphs too, until reset), and plays on the machine clock. When
// the clock takes a running graph to its stop position, the graph queues
// EC_COMPLETE and posts the message SetNotifyWindow named to that window, as
// a real graph's renderers do from their streaming threads; the thread that
// owns the window receives it through its message loop.
//
// A released graph's record stays for a look at how it ended until
// `kept_released` newer graphs have been released too, then it is forgotten:
// a module that makes a graph for every play (the radio) leaves a bounded
// list, however long it runs. Graphs keep their numbers from 1 in the order
// made since reset.
//
// Not real audio: a graph plays for as long as its longest file lasts. The
// graph objects themselves (filter_graph.h) belong to the module that holds
// them and end with their last Release; a reset forgets the records, and a
// graph still alive then goes on working and playing.
#pragma once

#include <atomic>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sim/include/ole32.h"
#include "platform/sim/include/windows_types.h"
#include "platform/sim/machine/machine.h"

namespace winsim {

// A message a graph posts: wParam 0, lParam the instance data.
struct MediaNotification {
    HWND window = nullptr;
    UINT message = 0;
    LPARAM data = 0;
};

struct MediaGraphData {
    MediaGraphRecord record;
    // Where play is while the graph does not run; while it runs, where it
    // went on from at machine time anchor_ns.
    std::uint64_t base_ns = 0;
    std::uint64_t anchor_ns = 0;
    bool stop_set = false;  // a stop position was set; else it follows the duration
    bool at_stop = false;   // play reached the stop position since the last Run or seek
    bool watched = false;   // among the graphs the clock looks at

    std::uint64_t position(std::uint64_t now) const;
    // The graph goes to another state at `now`, play held or going on from where it is.
    void change_state(MediaGraphState state, std::uint64_t now);
    // Play goes on from `position` at `now` (a seek); the stop position is
    // reached anew.
    void seek(std::uint64_t position, std::uint64_t now);
    // A file rendered into the graph: the graph lasts as long as its longest file.
    void add_file(MediaFileRecord file);
    // Queues an event; the message to post, when a window is to be told.
    std::optional<MediaNotification> queue(MediaEventRecord event);
    // The record at machine time `now`.
    MediaGraphRecord snapshot(std::uint64_t now) const;
};

class MediaGraphs {
public:
    static constexpr std::size_t kept_released = 32;

    MediaGraphs() { reset(); }
    // Forgets the records and brings back the durations of 10 s.
    void reset();
    // A new graph's state, numbered, with no references yet.
    std::shared_ptr<MediaGraphData> add();
    // The graphs not released and the latest released, in the order made.
    std::vector<MediaGraphRecord> records(std::uint64_t now) const;
    // The graphs not released only.
    std::vector<MediaGraphRecord> live_records(std::uint64_t now) const;
    // Forgets the released graphs older than the latest kept_released; a
    // graph calls it when its last reference goes.
    void forget_released();
    // Graph `number` since reset, while it is not released.
    std::shared_ptr<MediaGraphData> alive(unsigned number) const;
    // A graph that runs, or runs and seeks: the clock looks at it until it
    // stops, reaches its stop position or is released.
    void watch(const std::shared_ptr<MediaGraphData>& graph);
    // Every running graph whose play reached its stop position by `now`
    // queues EC_COMPLETE, once until it runs or seeks again; the messages
    // to post. Only the graphs watched are looked at, so that the clock's
    // step costs what plays, not what was made.
    std::vector<MediaNotification> reach(std::uint64_t now);
    // Whether a graph is watched, readable without the machine's lock: a
    // clock step with none watched has nothing to look at.
    bool watching() const { return watching_.load(std::memory_order_relaxed); }

    void set_duration(MediaKind kind, std::uint64_t duration_ns);
    std::uint64_t duration(MediaKind kind) const;

private:
    std::vector<std::shared_ptr<MediaGraphData>> graphs_;  // since reset, less those forgotten
    unsigned made_ = 0;                                     // since reset
    std::vector<std::weak_ptr<MediaGraphData>> playing_;   // the graphs watched, reset or not
    std::atomic<bool> watching_{false};                     // playing_ is not empty
    std::array<std::uint64_t, 4> durations_{};
};

// Posts the graphs' messages through PostMessageA; called without holding
// the machine.
void post_media_notifications(const std::vector<MediaNotification>& notifications);

}  // namespace winsim
