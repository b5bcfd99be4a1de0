/*
 * Keeps a schedule of reminders as JSON text in the progress store and turns the ones that have
 * come due into toasts. Scheduling only rewrites the stored list; attach() is what splits it,
 * moving due entries into toasts_ and writing the rest back. From then on touch(), tick() and
 * draw() work on the front of toasts_, with shown_ counting how long that one has been up. Until
 * attach() has supplied the store and clock, schedule() does nothing.
 */
#include "platform/services/StoredNotifications.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/render/RenderList.h"
#include "platform/services/Clock.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/UiLayout.h"

namespace {
// Counted in bytes, so a cut may split a UTF-8 character; write() has to cope with the broken
// half.
constexpr size_t kMaxText = 512;
}

void StoredNotifications::attach(ProgressStore& store, const Clock& clock, Log& log) {
    store_ = &store;
    clock_ = &clock;
    log_ = &log;
    std::vector<Pending> list;
    const bool intact = read(list);
    const int64_t now = clock_->utcNowSeconds();
    std::vector<Pending> later;
    // With now at 1000, an entry due at 1000 becomes a toast and one due at 1001 stays stored. Due
    // entries leave the store here, so the next run does not show them again.
    for (auto& p : list) (p.dueUtc <= now ? toasts_ : later).push_back(p);
    // What could be read replaces a damaged schedule, so it is reported once.
    if (!toasts_.empty() || !intact) write(later);
    std::stable_sort(toasts_.begin(), toasts_.end(), [](auto& a, auto& b) { return a.dueUtc < b.dueUtc; });
    shown_ = 0;
}

void StoredNotifications::schedule(const Notification& n) {
    if (!store_ || !clock_) return;
    std::vector<Pending> list;
    read(list);
    // A negative delay counts as zero. Even then the reminder only goes to the store and appears
    // at a later attach().
    list.push_back({clock_->utcNowSeconds() + std::max<int64_t>(n.delaySeconds, 0), n.title.substr(0, kMaxText),
                    n.message.substr(0, kMaxText)});
    // New entries are appended, so the front holds the earliest scheduled: with 65 in the list,
    // the first one goes.
    if (list.size() > kMaxPending) list.erase(list.begin(), list.end() - kMaxPending);
    write(list);
}

std::vector<StoredNotifications::Pending> StoredNotifications::pending() const {
    std::vector<Pending> list;
    read(list);
    return list;
}

// False means no store or some damage, yet `out` still holds each entry that could be read, so
// callers may go on with it.
bool StoredNotifications::read(std::vector<Pending>& out) const {
    out.clear();
    if (!store_) return false;
    const std::string text = store_->getString(kStoreKey);
    if (text.empty()) return true;
    // Parsing without exceptions yields a discarded value on bad text, which the array test below
    // also catches.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_array()) {
        if (log_) log_->error("notifications: the stored schedule is damaged; it is dropped");
        return false;
    }
    size_t dropped = 0;
    for (auto& e : j) {
        if (!e.is_object() || !e.contains("due") || !e["due"].is_number_integer()) {
            ++dropped;
            continue;
        }
        Pending p;
        p.dueUtc = e["due"].get<int64_t>();
        if (e.contains("title") && e["title"].is_string()) p.title = e["title"].get<std::string>().substr(0, kMaxText);
        if (e.contains("message") && e["message"].is_string())
            p.message = e["message"].get<std::string>().substr(0, kMaxText);
        out.push_back(std::move(p));
    }
    if (dropped && log_) log_->error("notifications: " + std::to_string(dropped) + " damaged entries dropped");
    return dropped == 0;
}

void StoredNotifications::write(const std::vector<Pending>& list) {
    nlohmann::json j = nlohmann::json::array();
    for (auto& p : list) j.push_back({{"due", p.dueUtc}, {"title", p.title}, {"message", p.message}});
    // Replacement characters keep a stray byte in a text from failing the whole write.
    store_->setString(kStoreKey, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// A 1000 by 500 screen gives a 600 by 80 box at (200, 20); the caps take over on larger screens.
ScreenRect StoredNotifications::toastRect(vec2 screen) {
    const float w = std::min(screen.x * 0.6f, 760.f), h = std::min(screen.y * 0.16f, 120.f);
    const float x = (screen.x - w) / 2, y = screen.y * 0.04f;
    return {{x, y}, {x + w, y + h}};
}

bool StoredNotifications::touch(const Touch& t, vec2 screenSize) {
    screen_ = screenSize;
    if (toasts_.empty() || !toastRect(screenSize).contains(t.position)) return false;
    // Other phases inside the box are consumed too, but only the release dismisses; the next toast
    // then starts its time from zero.
    if (t.phase == TouchPhase::Ended) {
        toasts_.erase(toasts_.begin());
        shown_ = 0;
    }
    return true;
}

void StoredNotifications::tick(float realDt) {
    if (toasts_.empty()) return;
    shown_ += realDt;
    if (shown_ >= kToastSeconds) {
        toasts_.erase(toasts_.begin());
        shown_ = 0;
    }
}

void StoredNotifications::draw(RenderList& out) {
    if (toasts_.empty()) return;
    ScreenRect r = toastRect(out.screenSize);
    UiRect back;
    back.min = r.min;
    back.max = r.max;
    back.color = {0.1f, 0.12f, 0.16f, 0.92f};
    out.ui.push_back(back);
    UiRect title;
    title.kind = UiRect::Kind::Text;
    title.min = r.min + vec2{20, 12};
    title.max = {r.max.x - 20, r.min.y + r.size().y * 0.5f};
    title.text = toasts_.front().title;
    title.fontSize = 30;
    out.ui.push_back(title);
    // Copied from the title to keep its kind, left and right edges; only the vertical range, text
    // and size change.
    UiRect msg = title;
    msg.min.y = title.max.y;
    msg.max.y = r.max.y - 10;
    msg.text = toasts_.front().message;
    msg.fontSize = 24;
    out.ui.push_back(msg);
}
