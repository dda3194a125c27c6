// The bench's recorder: the script it writes, in the order a script needs.
#include <gtest/gtest.h>

#include <string>

#include "host/serve/recorder.h"

namespace host::serve {
namespace {

GaugeState with_text(const std::string& text, bool hidden) {
    GaugeState state;
    ElementState element;
    element.number = 1;
    element.hidden = hidden;
    element.text = text;
    state.elements.push_back(element);
    return state;
}

TEST(Recorder, WritesUpdatesAnswersAndWhatChanged) {
    Recorder recorder;
    recorder.begin("radio", "radio", {"cd-drive empty"}, {"set WIND_SPEED 3"});
    recorder.step(1, with_text("  ", true));
    recorder.line("press 197 120 right");
    // The dialog the press opened is answered while the press runs: the
    // script queues the answer before the line that opens the window.
    recorder.answer("answer open-file \"Z:\\\\music\\\\tune.wav\"");
    recorder.step(4, with_text("FM 2", true));
    recorder.line("release");
    recorder.step(4, with_text("FM 2", true));  // nothing ran, nothing changed
    const std::string script = recorder.end();

    const std::string expected_tail =
        "cd-drive empty\n"
        "load radio\n"
        "set WIND_SPEED 3\n"
        "start\n"
        "update 1\n"
        "expect element 1 hidden yes\n"
        "expect element 1 text \"  \"\n"
        "answer open-file \"Z:\\\\music\\\\tune.wav\"\n"
        "press 197 120 right\n"
        "update 3\n"
        "expect element 1 text \"FM 2\"\n"
        "release\n";
    ASSERT_GE(script.size(), expected_tail.size());
    EXPECT_EQ(script.substr(script.size() - expected_tail.size()), expected_tail) << script;
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(recorder.end(), "");
}

}  // namespace
}  // namespace host::serve
