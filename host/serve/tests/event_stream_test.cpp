// Frames of a changed box on the event stream: a page gets the frame whole
// wherever it would miss a part (its first frame of a gauge, a frame that
// takes a waiting one's place, the frame after one that was dropped), and
// the box otherwise.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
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

}  // namespace
}  // namespace host::serve
