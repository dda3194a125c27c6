// The one table of message box buttons that both builds, the script words
// and the bench name buttons by.
#include <gtest/gtest.h>

#include <iterator>

#include "platform/message_box_buttons.h"

namespace {

TEST(MessageBoxButtons, EveryButtonByIdNameAndLabel) {
    const struct {
        int id;
        const char* name;
        const char* label;
    } cases[] = {{1, "ok", "OK"},       {2, "cancel", "Cancel"}, {3, "abort", "Abort"},
                 {4, "retry", "Retry"}, {5, "ignore", "Ignore"}, {6, "yes", "Yes"},
                 {7, "no", "No"},       {10, "try-again", "Try Again"}, {11, "continue", "Continue"}};
    for (const auto& c : cases) {
        const message_box::Button* by_id = message_box::button_with_id(c.id);
        ASSERT_NE(by_id, nullptr) << c.id;
        EXPECT_EQ(by_id->name, c.name);
        EXPECT_EQ(by_id->label, c.label);
        EXPECT_EQ(message_box::button_named(c.name), by_id) << c.name;
    }
    EXPECT_EQ(std::size(message_box::buttons), std::size(cases));
}

TEST(MessageBoxButtons, NoButtonForOtherIdsAndNames) {
    for (int id : {0, 8, 9, 12, -1}) EXPECT_EQ(message_box::button_with_id(id), nullptr) << id;
    for (const char* name : {"try again", "Try Again", "OK", "", "close", "help"})
        EXPECT_EQ(message_box::button_named(name), nullptr) << name;
}

}  // namespace
