#include "platform/sim/quartz/media_graphs.h"

#include <algorithm>

#include "platform/sim/include/dshow.h"
#include "platform/sim/include/user32.h"

namespace winsim {
namespace {

constexpr std::uint64_t default_duration_ns = 10'000'000'000ULL;

}  // namespace

std::uint64_t MediaGraphData::position(std::uint64_t now) const {
    if (record.state != MediaGraphState::running) return base_ns;
    const std::uint64_t elapsed = now > anchor_ns ? now - anchor_ns : 0;
    // Play that started past the stop position stays where it started.
    if (base_ns >= record.stop_ns) return base_ns;
    return std::min(record.stop_ns, base_ns + elapsed);
}

void MediaGraphData::change_state(MediaGraphState state, std::uint64_t now) {
    base_ns = position(now);
    anchor_ns = now;
    if (state == MediaGraphState::running && record.state != MediaGraphState::running) at_stop = false;
    record.state = state;
}

void MediaGraphData::seek(std::uint64_t position, std::uint64_t now) {
    base_ns = position;
    anchor_ns = now;
    at_stop = false;
}

void MediaGraphData::add_file(MediaFileRecord file) {
    record.duration_ns = std::max(record.duration_ns, file.duration_ns);
    if (!stop_set) record.stop_ns = record.duration_ns;
    record.files.push_back(std::move(file));
}

std::optional<MediaNotification> MediaGraphData::queue(MediaEventRecord event) {
    record.events.push_back(event);
    if (record.notify_window == 0 || (record.notify_flags & AM_MEDIAEVENT_NONOTIFY) != 0) return std::nullopt;
    return MediaNotification{reinterpret_cast<HWND>(record.notify_window), static_cast<UINT>(record.notify_message),
                             static_cast<LPARAM>(record.notify_data)};
}

MediaGraphRecord MediaGraphData::snapshot(std::uint64_t now) const {
    MediaGraphRecord copy = record;
    copy.position_ns = position(now);
    return copy;
}

void MediaGraphs::reset() {
    graphs_.clear();
    made_ = 0;
    durations_.fill(default_duration_ns);
}

std::shared_ptr<MediaGraphData> MediaGraphs::add() {
    forget_released();
    auto graph = std::make_shared<MediaGraphData>();
    graph->record.number = ++made_;
    graphs_.push_back(graph);
    return graph;
}

std::vector<MediaGraphRecord> MediaGraphs::records(std::uint64_t now) const {
    std::vector<MediaGraphRecord> records;
    records.reserve(graphs_.size());
    for (const auto& graph : graphs_) records.push_back(graph->snapshot(now));
    return records;
}

std::vector<MediaGraphRecord> MediaGraphs::live_records(std::uint64_t now) const {
    std::vector<MediaGraphRecord> records;
    for (const auto& graph : graphs_)
        if (graph->record.references != 0) records.push_back(graph->snapshot(now));
    return records;
}

std::shared_ptr<MediaGraphData> MediaGraphs::alive(unsigned number) const {
    // In the order made: the numbers rise.
    const auto found = std::lower_bound(graphs_.begin(), graphs_.end(), number,
                                        [](const auto& graph, unsigned n) { return graph->record.number < n; });
    if (found == graphs_.end() || (*found)->record.number != number) return nullptr;
    return (*found)->record.references != 0 ? *found : nullptr;
}

void MediaGraphs::forget_released() {
    std::size_t released = 0;
    for (const auto& graph : graphs_) released += graph->record.references == 0 ? 1 : 0;
    if (released <= kept_released) return;
    std::size_t to_forget = released - kept_released;
    std::erase_if(graphs_, [&](const std::shared_ptr<MediaGraphData>& graph) {
        if (to_forget == 0 || graph->record.references != 0) return false;
        --to_forget;
        return true;
    });
}

void MediaGraphs::watch(const std::shared_ptr<MediaGraphData>& graph) {
    if (graph == nullptr || graph->watched) return;
    graph->watched = true;
    playing_.push_back(graph);
    watching_.store(true, std::memory_order_relaxed);
}

std::vector<MediaNotification> MediaGraphs::reach(std::uint64_t now) {
    std::vector<MediaNotification> notifications;
    if (playing_.empty()) return notifications;
    std::erase_if(playing_, [&](const std::weak_ptr<MediaGraphData>& entry) {
        const auto graph = entry.lock();
        if (graph == nullptr) return true;
        MediaGraphData& data = *graph;
        // A released, stopped or paused graph, or one at its stop, is watched
        // again when it runs or seeks.
        if (data.record.references == 0 || data.record.state != MediaGraphState::running || data.at_stop) {
            data.watched = false;
            return true;
        }
        // A graph with nothing rendered has no renderer to report an end.
        if (data.record.files.empty() || data.position(now) < data.record.stop_ns) return false;
        data.at_stop = true;
        data.watched = false;
        ++data.record.ends;
        if (auto notification = data.queue({EC_COMPLETE, S_OK, 0})) notifications.push_back(*notification);
        return true;
    });
    watching_.store(!playing_.empty(), std::memory_order_relaxed);
    return notifications;
}

void MediaGraphs::set_duration(MediaKind kind, std::uint64_t duration_ns) {
    durations_[static_cast<std::size_t>(kind)] = duration_ns;
}

std::uint64_t MediaGraphs::duration(MediaKind kind) const { return durations_[static_cast<std::size_t>(kind)]; }

void post_media_notifications(const std::vector<MediaNotification>& notifications) {
    for (const MediaNotification& notification : notifications)
        PostMessageA(notification.window, notification.message, 0, notification.data);
}

}  // namespace winsim
