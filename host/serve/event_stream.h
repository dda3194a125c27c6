// The server-sent event stream of the bench: every page that is open holds
// one subscription with its own bounded queue. Publishing never waits for a
// page: a page that has not yet taken a gauge's frame gets the newer one in
// its place, where the older one stood in the queue (at most one frame a
// gauge waits), and when its queue is full its oldest frame, else its
// oldest event, is dropped.
//
// A frame may show only the part of its picture that changed; it then
// carries the same frame whole, made when first asked for. A page gets the
// whole frame wherever it would otherwise miss a part: the last frame of
// each gauge when it subscribes, a frame that takes an older one's place,
// and the next frame of a gauge whose frame was dropped.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::serve {

// The data of a frame showing its whole picture, made once when first asked
// for, from any thread.
class WholeFrame {
public:
    virtual ~WholeFrame() = default;
    virtual const std::string& data() const = 0;
};

struct StreamEvent {
    std::string name;  // "frame", "log", ...
    std::string data;  // one line of JSON
    std::string gauge; // the gauge a frame shows; empty for other events
    // A frame of part of its picture: the same frame whole; null when `data`
    // is the whole picture already.
    std::shared_ptr<const WholeFrame> whole;
    bool send_whole = false;  // the page gets `whole`'s data in place of `data`
};

// The text of one event on the wire.
std::string event_text(const StreamEvent& event);

// An event as it was published, shared by every page that has it queued and
// never changed: its text on the wire made once, whatever the pages.
struct PublishedEvent {
    explicit PublishedEvent(const StreamEvent& event)
        : name(event.name), gauge(event.gauge), whole(event.whole), text(event_text(event)) {}
    std::string name, gauge;
    std::shared_ptr<const WholeFrame> whole;
    std::string text;
    // The event's data, inside its text.
    std::string_view data() const;
};

class Subscription {
public:
    explicit Subscription(std::size_t capacity) : capacity_(capacity) {}

    // The next event, waiting at most `wait`; nothing when none came or the
    // stream is closed.
    std::optional<StreamEvent> next(std::chrono::milliseconds wait);
    // Every event queued as it goes on the wire, in order, waiting at most
    // `wait` for the first; none when none came or the stream is closed.
    // The texts are the events' own (a frame the page needs whole is made
    // for it): nothing is copied for the page.
    std::vector<std::shared_ptr<const std::string>> next_texts(std::chrono::milliseconds wait);
    // Closed, or ended and every event before the end taken: the page's
    // stream is to end.
    bool closed() const;
    std::size_t dropped() const;

private:
    friend class EventStream;
    struct Queued {
        std::shared_ptr<const PublishedEvent> event;
        bool send_whole = false;  // the page gets the frame's whole data in place of its own
    };
    // The first event queued, once one is or `wait` has passed; false when
    // none came or the stream is closed.
    bool take(std::chrono::milliseconds wait, std::vector<Queued>& taken, bool all);
    // Queues the event; the page's sender is woken for it unless `wake` is
    // false, which leaves the wake owed until wake_if_owed().
    void push(const std::shared_ptr<const PublishedEvent>& event, bool send_whole = false, bool wake = true);
    void wake_if_owed();
    void close();
    // No event comes after those queued; the stream ends once they are taken.
    void end();

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Queued> queue_;
    std::size_t dropped_ = 0;
    std::vector<std::string> owed_whole_;  // gauges whose frame was dropped: their next goes whole
    bool closed_ = false;
    bool ended_ = false;
    bool wake_owed_ = false;
};

class EventStream {
public:
    explicit EventStream(std::size_t queue_capacity = 256, std::size_t most_subscribers = 32)
        : queue_capacity_(queue_capacity), most_subscribers_(most_subscribers) {}

    // A new page: it gets the last frame of every gauge first, then the
    // sounds in progress. Nothing when as many pages as allowed are subscribed.
    std::shared_ptr<Subscription> subscribe();
    void unsubscribe(const std::shared_ptr<Subscription>& subscription);
    std::size_t subscribers() const;

    // When the pages' senders are woken for the event: `now` (a frame in a
    // batch waits for the batch's end all the same), or `with_next_batch`,
    // at the end of the batch in progress or of the next one, with its
    // frames, unless an event published meanwhile wakes them first. Only for
    // an event that a batch's end is sure to follow within a few milliseconds.
    enum class Wake { now, with_next_batch };
    void publish(const StreamEvent& event, Wake wake = Wake::now);
    // Wakes the senders of the pages whose wake is owed (at the end of the
    // batches, or when no batch is to come).
    void wake_owed();

    // While a batch lasts, the frames published are queued for the pages in
    // their order but the pages' senders are not woken for them; when a
    // batch ends, each page that got a frame meanwhile is woken once. Any
    // other event wakes a page at once. The frames of one panel tick go out
    // together, at one wake of a page's sender instead of one a frame.
    class Batch {
    public:
        explicit Batch(EventStream& stream);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        EventStream& stream_;
    };
    // A sound in progress, kept for the pages that come later: its "sound"
    // event (JSON ending in '}'), which a later page gets with "elapsed": the
    // seconds since the sound began. `restart` marks a new beginning;
    // otherwise the sound keeps the time it began (its volume changed).
    void sound_playing(const std::string& id, const StreamEvent& event, bool restart);
    void sound_ended(const std::string& id);
    // Ends every subscription (at shutdown); no page subscribes after it.
    void close_all();
    // The bench ends at once (a module hang): every page is sent `last`
    // after what it has queued, and its stream then ends; no page subscribes
    // after it.
    void end_all(const StreamEvent& last);
    // Waits at most `wait` for every page's stream to have ended (each
    // subscription unsubscribed); true when they had.
    bool wait_until_ended(std::chrono::milliseconds wait);
    bool closed() const;

private:
    const std::size_t queue_capacity_;
    const std::size_t most_subscribers_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Subscription>> subscriptions_;
    std::map<std::string, std::shared_ptr<const PublishedEvent>> last_frames_;
    struct SoundInProgress {
        StreamEvent event;
        std::chrono::steady_clock::time_point began;
    };
    std::map<std::string, SoundInProgress> sounds_;
    std::size_t open_ = 0;  // subscriptions not yet unsubscribed
    int batches_ = 0;       // batches in progress
    std::condition_variable unsubscribed_;
    bool closed_ = false;
};

}  // namespace host::serve
