// Frames of a changed box on the event stream: a page gets the frame whole
// wherever it would miss a part (its first frame of a gauge, a frame that
// takes a waiting one's place, the frame after one that was dropped), and
// the box otherwise.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/serve/event_stream.h"

namespace host::serve {
namespace {

class FixedWhole final : public WholeFrame {
public:
    explicit FixedWhole(std::string data) : data_(std::move(data)) {}
    const std::string& data() const override { return data_; }

private:
    std::string data_;
};

StreamEvent box_frame(const std::string& gauge, int seq) {
    StreamEvent frame{"frame", "box " + gauge + " " + std::to_string(seq), gauge};
    frame.whole = std::make_shared<FixedWhole>("whole " + gauge + " " + std::to_string(seq));
    return frame;
}

std::string next_data(Subscription& page) {
    const std::optional<StreamEvent> event = page.next(std::chrono::milliseconds(0));
    return event ? event->data : "(nothing)";
}

TEST(EventStreamFrames, APageGetsTheBoxOrTheWholeFrameWhereItWouldMissAPart) {
    EventStream events(3);
    events.publish(box_frame("wind", 1));
    const std::shared_ptr<Subscription> page = events.subscribe();
    ASSERT_TRUE(page);
    EXPECT_EQ(next_data(*page), "whole wind 1");  // a new page's first frame
    events.publish(box_frame("wind", 2));
    EXPECT_EQ(next_data(*page), "box wind 2");
    // A frame waiting is replaced by the next one, which goes whole.
    events.publish(box_frame("wind", 3));
    events.publish(box_frame("wind", 4));
    EXPECT_EQ(next_data(*page), "whole wind 4");
    // A full queue drops the radio's frame: its next frame goes whole, the
    // wind's stay boxes.
    events.publish(box_frame("radio", 5));
    events.publish({"log", "a", {}});
    events.publish({"log", "b", {}});
    events.publish(box_frame("wind", 6));  // the radio's frame dropped
    EXPECT_EQ(next_data(*page), "a");
    EXPECT_EQ(next_data(*page), "b");
    EXPECT_EQ(next_data(*page), "box wind 6");
    events.publish(box_frame("radio", 7));
    EXPECT_EQ(next_data(*page), "whole radio 7");
    events.publish(box_frame("radio", 8));
    EXPECT_EQ(next_data(*page), "box radio 8");
    // A frame that is whole already goes as it is.
    events.publish({"frame", "all of wayfix", "wayfix"});
    events.publish({"frame", "all of wayfix again", "wayfix"});
    EXPECT_EQ(next_data(*page), "all of wayfix again");
    EXPECT_EQ(next_data(*page), "(nothing)");
}

// What the stream's writer sends: every event queued at once, each as
// event_text() writes it, the whole frame where the page needs it; a frame
// that no page needs whole is the one text every page shares.
TEST(EventStreamFrames, APageTakesEveryQueuedEventAsItsWireText) {
    EventStream events(8);
    events.publish(box_frame("wind", 1));
    const std::shared_ptr<Subscription> page = events.subscribe();
    const std::shared_ptr<Subscription> other = events.subscribe();
    ASSERT_TRUE(page && other);
    events.publish({"log", "one", {}});
    std::vector<std::shared_ptr<const std::string>> texts = page->next_texts(std::chrono::milliseconds(0));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(*texts[0], "event: frame\ndata: whole wind 1\n\n");
    EXPECT_EQ(*texts[1], event_text({"log", "one", {}}));
    events.publish(box_frame("wind", 2));
    texts = page->next_texts(std::chrono::milliseconds(0));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(*texts[0], "event: frame\ndata: box wind 2\n\n");
    // The other page, behind, gets the newer frame whole in the older one's place.
    const std::vector<std::shared_ptr<const std::string>> behind = other->next_texts(std::chrono::milliseconds(0));
    ASSERT_EQ(behind.size(), 2u);
    EXPECT_EQ(*behind[0], "event: frame\ndata: whole wind 2\n\n");
    EXPECT_EQ(*behind[1], event_text({"log", "one", {}}));
    events.publish(box_frame("wind", 3));
    const std::vector<std::shared_ptr<const std::string>> first = page->next_texts(std::chrono::milliseconds(0));
    const std::vector<std::shared_ptr<const std::string>> second = other->next_texts(std::chrono::milliseconds(0));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].get(), second[0].get());
    EXPECT_TRUE(page->next_texts(std::chrono::milliseconds(0)).empty());
    // A closed stream gives nothing.
    events.close_all();
    EXPECT_TRUE(page->next_texts(std::chrono::milliseconds(0)).empty());
    EXPECT_TRUE(page->closed());
}

// A page's sender waiting for its events, as the stream's writer waits: for
// ten seconds at most, so that an answer within two is a wake.
class WaitingSender {
public:
    explicit WaitingSender(Subscription& page)
        : thread_([this, &page] {
              for (const auto& text : page.next_texts(std::chrono::seconds(10))) texts_.push_back(*text);
              woken_ = true;
          }) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // asleep in its wait
    }
    ~WaitingSender() { thread_.join(); }
    bool woken() const { return woken_; }
    // The texts it was woken with, within two seconds; nothing when it was not.
    std::optional<std::vector<std::string>> texts() {
        for (int n = 0; n < 200 && !woken_; ++n) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!woken_) return std::nullopt;
        return texts_;
    }

private:
    std::vector<std::string> texts_;
    std::atomic<bool> woken_{false};
    std::thread thread_;
};

// An event published to wait for the next batch leaves the page's sender
// asleep until a batch ends (the one in progress or the next), an event
// that wakes at once comes, or the owed wakes are made; the sender then
// takes everything queued, in order. Anything else wakes it at once.
TEST(EventStreamWakes, AnEventThatWaitsForTheNextBatchGoesWithWhatWakesThePageNext) {
    using Wake = EventStream::Wake;
    const StreamEvent a{"log", "a", {}}, b{"log", "b", {}}, frame{"frame", "f", "wind"};
    const struct {
        const char* what;
        std::function<void(EventStream&)> published;  // the sender stays asleep
        std::function<void(EventStream&)> waking;     // then it wakes (none: the batch ends)
        std::vector<StreamEvent> taken;
        bool in_batch = false;  // published inside a batch
    } cases[] = {
        {"a line waiting, then a batch", [&](EventStream& s) { s.publish(a, Wake::with_next_batch); },
         [&](EventStream& s) {
             const EventStream::Batch batch(s);
             s.publish(frame);
         },
         {a, frame}},
        {"a line waiting, then an empty batch", [&](EventStream& s) { s.publish(a, Wake::with_next_batch); },
         [&](EventStream& s) { const EventStream::Batch batch(s); }, {a}},
        {"a line waiting, then a line that wakes", [&](EventStream& s) { s.publish(a, Wake::with_next_batch); },
         [&](EventStream& s) { s.publish(b); }, {a, b}},
        {"a line waiting, then the owed wakes", [&](EventStream& s) { s.publish(a, Wake::with_next_batch); },
         [&](EventStream& s) { s.wake_owed(); }, {a}},
        {"a line waiting inside a batch, then its end",
         [&](EventStream& s) {
             s.publish(frame);
             s.publish(a, Wake::with_next_batch);
         },
         nullptr, {frame, a}, true},
        {"a line that wakes at once", [](EventStream&) {}, [&](EventStream& s) { s.publish(a); }, {a}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EventStream events(8);
        const std::shared_ptr<Subscription> page = events.subscribe();
        ASSERT_TRUE(page);
        WaitingSender sender(*page);
        std::optional<EventStream::Batch> batch;
        if (c.in_batch) batch.emplace(events);
        c.published(events);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(sender.woken()) << "woken before its time";
        if (c.waking) c.waking(events);
        batch.reset();
        const std::optional<std::vector<std::string>> texts = sender.texts();
        ASSERT_TRUE(texts) << "never woken";
        std::vector<std::string> expected;
        for (const StreamEvent& event : c.taken) expected.push_back(event_text(event));
        EXPECT_EQ(*texts, expected);
    }
}

}  // namespace
}  // namespace host::serve
