// The desktop's local reminders: kept in the progress store, shown as a toast on a later run
// once due.
#include <gtest/gtest.h>

#include "platform/render/RenderList.h"
#include "platform/services/ProgressStore.h"
#include "platform/services/StoredNotifications.h"
#include "tests/support/Harness.h"

namespace {

// Runs the reminder service inside a real engine. Each launch gets a new service object, so
// whatever a later launch knows about a reminder has to come from the store, which outlives the
// relaunch along with the clock.
class Reminders : public ::testing::Test {
protected:
    // A launch of the game with the desktop notification service.
    StoredNotifications& launch() {
        // The local pointer ends with this function, so the returned reference relies on the copy
        // handed to the config. Use the reference from the latest launch.
        auto n = std::make_shared<StoredNotifications>();
        h.relaunch([n](EngineConfig& cfg) { cfg.notifications = n; });
        // The level has no objects, which lets the tests treat all UI text as the toast's.
        EXPECT_TRUE(h.load(R"({"objects": []})", 1));
        return *n;
    }
    std::vector<std::string> texts() {
        RenderList list;
        h.engine().buildRenderList(list);
        std::vector<std::string> out;
        for (auto& u : list.ui)
            if (u.kind == UiRect::Kind::Text) out.push_back(u.text);
        return out;
    }
    Notification note(const std::string& title, int64_t delay) {
        Notification n;
        n.delaySeconds = delay;
        n.title = title;
        n.message = title + " message";
        return n;
    }
    Harness h;
};

TEST_F(Reminders, ADueReminderShowsOnceOnTheNextRunThenGoes) {
    StoredNotifications& first = launch();
    first.schedule(note("Tomorrow", 86400));
    first.schedule(note("Later", 3 * 86400));
    EXPECT_EQ(first.toast(), nullptr);
    ASSERT_EQ(first.pending().size(), 2u);
    EXPECT_EQ(first.pending()[0].dueUtc, h.clock().utcNowSeconds() + 86400);

    // One second short of the 86400 delay; the next step lands exactly on the due time, which
    // already counts as due.
    h.clock().step(86399);
    EXPECT_EQ(launch().toast(), nullptr) << "not due yet";
    h.clock().step(1);
    StoredNotifications& due = launch();
    ASSERT_NE(due.toast(), nullptr);
    EXPECT_EQ(due.toast()->title, "Tomorrow");
    EXPECT_EQ(texts(), (std::vector<std::string>{"Tomorrow", "Tomorrow message"}));
    ASSERT_EQ(due.pending().size(), 1u) << "shown reminders leave the store";
    EXPECT_EQ(due.pending()[0].title, "Later");
    // Runs just past the display time, so the toast has to expire by itself, without a tap.
    h.seconds(StoredNotifications::kToastSeconds + 0.1);
    EXPECT_EQ(due.toast(), nullptr);
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(launch().toast(), nullptr) << "each reminder shows once";
}

TEST_F(Reminders, ATapDismissesTheToastAndShowsTheNext) {
    StoredNotifications& first = launch();
    first.schedule(note("One", 10));
    first.schedule(note("Two", 20));
    // Both reminders are due after 30 seconds, yet they appear one at a time, the earlier first.
    h.clock().step(30);
    StoredNotifications& next = launch();
    ASSERT_NE(next.toast(), nullptr);
    EXPECT_EQ(next.toast()->title, "One");
    RenderList list;
    h.engine().buildRenderList(list);
    ASSERT_FALSE(list.ui.empty());
    // The tap goes to the centre of the first UI rectangle, taken from the render list so that the
    // test does not depend on the layout.
    const vec2 at = (list.ui[0].min + list.ui[0].max) * 0.5f;
    h.input().touch(TouchPhase::Began, at, 1);
    h.input().touch(TouchPhase::Ended, at, 1);
    // The touches are only queued until a frame runs, so the toast is checked after it.
    h.frames(1);
    ASSERT_NE(next.toast(), nullptr);
    EXPECT_EQ(next.toast()->title, "Two");
}

TEST_F(Reminders, ADamagedScheduleIsReportedAndReplaced) {
    // The three texts fail at different depths: not JSON at all, an object where a list belongs,
    // and a list whose entries have the wrong types.
    for (const char* bad : {"{not json", "{\"due\": 1}", "[{\"due\": \"soon\"}, 7]"}) {
        SCOPED_TRACE(bad);
        h.engine().store().setString(StoredNotifications::kStoreKey, bad);
        StoredNotifications& n = launch();
        EXPECT_EQ(n.toast(), nullptr);
        // One line per launch, even for the last text with its two bad entries.
        EXPECT_EQ(h.errorLines().size(), 1u);
        n.schedule(note("Fresh", 60));
        ASSERT_EQ(n.pending().size(), 1u);
        EXPECT_EQ(n.pending()[0].title, "Fresh");
    }
}

}  // namespace
