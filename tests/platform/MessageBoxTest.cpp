// Message boxes: every box is recorded with its title and text, and reaches the presenter
// the host installed, arguments in the order the game gave them.

#include "base/EventLog.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(MessageBoxTest, RecordsTheBoxAndHandsItToThePresenter) {
    eng::EventLog log;
    log.setRecording(true);
    eng::MessageBox box(log);
    std::vector<std::pair<std::string, std::string>> shown;
    // The lambda captures the local vector by reference, so this box must not present anything
    // after the vector is gone.
    box.setPresenterFunction(
        [&](const std::string& text, const std::string& title) { shown.emplace_back(text, title); });

    // The first argument is recorded as the text and the second as the title, so the single word
    // ends up under "text" and the long sentence under "title".
    box.present("Zumbo", "La condivisione è fallita!\nControlla la tua connessione e ritenta!");
    ASSERT_EQ(log.pending().size(), 1u);
    EXPECT_EQ(log.pending()[0].dump(),
              "{\"type\":\"messagebox\",\"title\":\"La condivisione è fallita!\\nControlla la tua connessione e "
              "ritenta!\",\"text\":\"Zumbo\"}");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "Zumbo");
}

// An empty text and title still count as a box, hence two records.
TEST(MessageBoxTest, WithoutAPresenterTheBoxIsOnlyRecorded) {
    eng::EventLog log;
    log.setRecording(true);
    eng::MessageBox box(log);
    box.present("text", "title");
    box.present("", "");
    EXPECT_EQ(log.pending().size(), 2u);
}

TEST(MessageBoxTest, TheSharedServiceUsesTheInstalledPresenter) {
    int calls = 0;
    eng::MessageBox::setPresenter([&](const std::string&, const std::string&) { ++calls; });
    eng::MessageBox::show("a", "b");
    // The presenter is static and refers to the local counter, so it must be removed before the
    // test returns. The second show then leaves the count at 1.
    eng::MessageBox::setPresenter(nullptr);
    eng::MessageBox::show("a", "b");
    EXPECT_EQ(calls, 1);
}

}  // namespace
