#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/NotificationService.h"
#include "platform/render/Overlay.h"

class Clock;
class Log;
class ProgressStore;

// The desktop's notifications: there is no system tray to rely on, so the schedule is kept in
// the progress store (key kStoreKey, a JSON list) and a reminder that has fallen due is shown as
// a toast the next time the game runs. A tap or kToastSeconds of real time dismisses it.
class StoredNotifications : public NotificationService {
public:
    static constexpr const char* kStoreKey = "NotificationSchedule";
    static constexpr float kToastSeconds = 6;
    static constexpr size_t kMaxPending = 64;  // a reminder a day; older ones give way

    struct Pending {
        int64_t dueUtc = 0;
        std::string title, message;
    };

    StoredNotifications() = default;
    StoredNotifications(const StoredNotifications&) = delete;
    StoredNotifications& operator=(const StoredNotifications&) = delete;
    void schedule(const Notification& n) override;
    // Takes the reminders that are due from the store and shows them one after the other.
    void attach(ProgressStore& store, const Clock& clock, Log& log) override;

    Overlay* overlay() override { return &overlay_; }

    // What is still waiting in the store, and the toast on show (empty title: none).
    std::vector<Pending> pending() const;
    const Pending* toast() const { return toasts_.empty() ? nullptr : &toasts_.front(); }

private:
    // The toast on the screen, drawn and touched through the engine's overlays.
    class Screen : public Overlay {
    public:
        explicit Screen(StoredNotifications& n) : n_(n) {}
        bool touch(const Touch& t, vec2 screenSize) override { return n_.touch(t, screenSize); }
        void draw(RenderList& out) override { n_.draw(out); }
        void tick(float realDt) override { n_.tick(realDt); }

    private:
        StoredNotifications& n_;
    };
    bool touch(const Touch& t, vec2 screenSize);
    void draw(RenderList& out);
    void tick(float realDt);
    bool read(std::vector<Pending>& out) const;
    void write(const std::vector<Pending>& list);
    static struct ScreenRect toastRect(vec2 screenSize);

    ProgressStore* store_ = nullptr;
    const Clock* clock_ = nullptr;
    Log* log_ = nullptr;
    std::vector<Pending> toasts_;
    float shown_ = 0;
    vec2 screen_{1280, 720};
    Screen overlay_{*this};
};
