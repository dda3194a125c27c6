#include "host/serve/event_stream.h"

#include <algorithm>

#include "host/json_writer.h"

namespace host::serve {

namespace {

// An event on the wire: "event: NAME\ndata: DATA\n\n".
constexpr std::string_view name_line = "event: ", data_line = "\ndata: ", event_end = "\n\n";

}  // namespace

std::string event_text(const StreamEvent& event) {
    // Laid out once in a string of its size: a frame's data is tens of kilobytes.
    std::string text;
    text.reserve(name_line.size() + event.name.size() + data_line.size() + event.data.size() + event_end.size());
    text.append(name_line).append(event.name).append(data_line).append(event.data).append(event_end);
    return text;
}

std::string_view PublishedEvent::data() const {
    const std::size_t start = name_line.size() + name.size() + data_line.size();
    return std::string_view(text).substr(start, text.size() - start - event_end.size());
}

bool Subscription::take(std::chrono::milliseconds wait, std::vector<Queued>& taken, bool all) {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, wait, [&] { return closed_ || ended_ || !queue_.empty(); });
    if (closed_ || queue_.empty()) return false;
    do {
        taken.push_back(std::move(queue_.front()));
        queue_.pop_front();
    } while (all && !queue_.empty());
    return true;
}

std::optional<StreamEvent> Subscription::next(std::chrono::milliseconds wait) {
    std::vector<Queued> taken;
    if (!take(wait, taken, false)) return std::nullopt;
    const PublishedEvent& published = *taken.front().event;
    StreamEvent event{published.name, std::string(published.data()), published.gauge, published.whole};
    if (taken.front().send_whole && event.whole) event.data = event.whole->data();
    return event;
}

std::vector<std::shared_ptr<const std::string>> Subscription::next_texts(std::chrono::milliseconds wait) {
    std::vector<Queued> taken;
    std::vector<std::shared_ptr<const std::string>> texts;
    if (!take(wait, taken, true)) return texts;
    texts.reserve(taken.size());
    for (Queued& queued : taken) {
        if (queued.send_whole && queued.event->whole) {
            const StreamEvent whole{queued.event->name, queued.event->whole->data(), queued.event->gauge};
            texts.push_back(std::make_shared<const std::string>(event_text(whole)));
        } else {
            // The text is the published event's own, kept alive by it.
            const PublishedEvent* event = queued.event.get();
            texts.emplace_back(std::move(queued.event), &event->text);
        }
    }
    return texts;
}

bool Subscription::closed() const {
    std::lock_guard lock(mutex_);
    return closed_ || (ended_ && queue_.empty());
}

std::size_t Subscription::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

void Subscription::push(const std::shared_ptr<const PublishedEvent>& event, bool send_whole, bool wake) {
    {
        std::lock_guard lock(mutex_);
        if (closed_ || ended_) return;
        wake_owed_ = !wake;  // a wake takes what waited too
        const bool frame = event->name == "frame";
        // A page behind by a frame of this gauge gets the newer frame only,
        // in the older one's place: ahead of the events that came after
        // that, such as an input confirmation the newer frame covers too.
        auto older = !frame ? queue_.end() : std::find_if(queue_.begin(), queue_.end(), [&](const Queued& e) {
            return e.event->name == "frame" && e.event->gauge == event->gauge;
        });
        // The part the older frame showed is lost then: the newer goes whole.
        if (older != queue_.end()) {
            *older = {event, true};
            ++dropped_;
        } else {
            if (queue_.size() >= capacity_) {
                auto oldest_frame = std::find_if(queue_.begin(), queue_.end(),
                                                 [](const Queued& e) { return e.event->name == "frame"; });
                auto dropped = oldest_frame != queue_.end() ? oldest_frame : queue_.begin();
                if (dropped->event->name == "frame") owed_whole_.push_back(dropped->event->gauge);
                queue_.erase(dropped);
                ++dropped_;
            }
            queue_.push_back({event, send_whole});
            if (frame) {
                auto owed = std::find(owed_whole_.begin(), owed_whole_.end(), event->gauge);
                if (owed != owed_whole_.end()) {
                    queue_.back().send_whole = true;
                    owed_whole_.erase(owed);
                }
            }
        }
    }
    if (wake) ready_.notify_one();
}

void Subscription::wake_if_owed() {
    {
        std::lock_guard lock(mutex_);
        if (!wake_owed_) return;
        wake_owed_ = false;
    }
    ready_.notify_one();
}

void Subscription::end() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    ready_.notify_all();
}

void Subscription::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    ready_.notify_all();
}

std::shared_ptr<Subscription> EventStream::subscribe() {
    std::lock_guard lock(mutex_);
    if (closed_ || subscriptions_.size() >= most_subscribers_) return nullptr;
    auto subscription = std::make_shared<Subscription>(queue_capacity_);
    for (const auto& [gauge, frame] : last_frames_) subscription->push(frame, true);
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [id, sound] : sounds_) {
        StreamEvent event = sound.event;
        const double elapsed = std::chrono::duration<double>(now - sound.began).count();
        event.data.insert(event.data.size() - 1, ",\"elapsed\":" + json_number(elapsed));
        subscription->push(std::make_shared<const PublishedEvent>(event));
    }
    subscriptions_.push_back(subscription);
    ++open_;
    return subscription;
}

void EventStream::unsubscribe(const std::shared_ptr<Subscription>& subscription) {
    {
        std::lock_guard lock(mutex_);
        subscriptions_.erase(std::remove(subscriptions_.begin(), subscriptions_.end(), subscription),
                             subscriptions_.end());
        subscription->close();
        if (open_ > 0) --open_;
    }
    unsubscribed_.notify_all();
}

void EventStream::end_all(const StreamEvent& last) {
    std::lock_guard lock(mutex_);
    closed_ = true;
    const auto published = std::make_shared<const PublishedEvent>(last);
    for (const auto& subscription : subscriptions_) {
        subscription->push(published);
        subscription->end();
    }
    subscriptions_.clear();
}

bool EventStream::wait_until_ended(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    return unsubscribed_.wait_for(lock, wait, [&] { return open_ == 0; });
}

std::size_t EventStream::subscribers() const {
    std::lock_guard lock(mutex_);
    return subscriptions_.size();
}

void EventStream::publish(const StreamEvent& event, Wake when) {
    // Made once, outside the lock; every page then holds the same.
    const auto published = std::make_shared<const PublishedEvent>(event);
    std::lock_guard lock(mutex_);
    if (event.name == "frame") last_frames_[event.gauge] = published;
    // Only frames wait for the batch's end: anything else (a modal window
    // opened by an update, a log line) wakes the pages at once, with the
    // frames before it, unless it was published to wait for the next batch.
    const bool wake = when == Wake::now && (batches_ == 0 || event.name != "frame");
    for (const auto& subscription : subscriptions_) subscription->push(published, false, wake);
}

void EventStream::wake_owed() {
    std::lock_guard lock(mutex_);
    for (const auto& subscription : subscriptions_) subscription->wake_if_owed();
}

EventStream::Batch::Batch(EventStream& stream) : stream_(stream) {
    std::lock_guard lock(stream_.mutex_);
    ++stream_.batches_;
}

EventStream::Batch::~Batch() {
    {
        std::lock_guard lock(stream_.mutex_);
        --stream_.batches_;
    }
    // Woken at the end of every batch, an inner one too (the ticks a modal
    // window's wait serves inside an update), so that no frame waits for
    // more than the batch it was published in.
    stream_.wake_owed();
}

void EventStream::sound_playing(const std::string& id, const StreamEvent& event, bool restart) {
    std::lock_guard lock(mutex_);
    auto found = sounds_.find(id);
    if (found == sounds_.end() || restart) {
        sounds_[id] = {event, std::chrono::steady_clock::now()};
        return;
    }
    found->second.event = event;
}

void EventStream::sound_ended(const std::string& id) {
    std::lock_guard lock(mutex_);
    sounds_.erase(id);
}

bool EventStream::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void EventStream::close_all() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (const auto& subscription : subscriptions_) subscription->close();
    subscriptions_.clear();
}

}  // namespace host::serve
