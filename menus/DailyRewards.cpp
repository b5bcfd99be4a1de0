/*
 * Works out from the stored time of the last claim which reward day is open, shows that day in a
 * label and books the claim. refreshLabel and claim both ask availableDay, so the label and the
 * payout follow one rule. The claim's time is stored as text by formatTime and read back by
 * parseTime; the helpers above them turn calendar dates into day counts and back. claim records
 * the day first and then passes it to the scene's DailyRewardReceiver, which does the paying.
 */
#include "menus/DailyRewards.h"

#include <cstdio>
#include <limits>

#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/Clock.h"
#include "menus/DailyRewardReceiver.h"
#include "platform/services/ProgressStore.h"
#include "platform/ui/Text.h"
#include "platform/scene/Registry.h"
#include "menus/BusSpecificationsCodec.h"
#include "menus/MenuRecordCodecs.h"

namespace {
// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the year before, which puts the leap day at the end
    // of the counted year. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306 and doe 135080; 4
    // * 146097 + 135080 - 719468 gives day 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil, through the same March-based year. Day 0 gives era 4, doe 135080,
// yoe 369 and doy 306, so mp is 10: day 1 of month 1, and the last line moves the year on from
// 1969 to 1970.
void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Plain division rounds toward zero, which would put times before 1970 on the wrong day.
// floorDiv(-1, 86400) is -1, leaving 86399 seconds into that day.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Reads exactly n digits and checks the length itself, so callers may ask for a position past the
// end. On failure `out` may hold a partial number.
bool digits(const std::string& s, size_t at, size_t n, int& out) {
    if (at + n > s.size()) return false;
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// Must pass before daysFromCivil is called, which does no checking of its own. February gets its
// 29th day in 2024 and 2000 but not in 1900.
bool validDate(int y, int m, int d) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap);
}
}  // namespace

// The clock fields show local time and the suffix tells how far it is from UTC. For utc 0 and
// offset -3600 the local day is -1 with 82800 seconds, written as
// 1969-12-31T23:00:00.0000000-01:00.
std::string DailyRewards::formatTime(int64_t utc, int offset) {
    const int64_t local = utc + offset;
    const int64_t day = floorDiv(local, 86400), secs = local - day * 86400;
    int64_t y;
    unsigned m, d;
    civilFromDays(day, y, m, d);
    const int off = offset < 0 ? -offset : offset;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d.0000000%c%02d:%02d", static_cast<long long>(y), m,
                  d, static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60),
                  offset < 0 ? '-' : '+', off / 3600, off / 60 % 60);
    return buf;
}

bool DailyRewards::parseTime(const std::string& s, int64_t& utc) {
    int y, mo, d, h, mi, se;
    // The size test comes before the first s[...] access, and || stops at the first failure, so no
    // index runs past the end.
    if (!digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
        !digits(s, 8, 2, d) || s[10] != 'T' || !digits(s, 11, 2, h) || s[13] != ':' || !digits(s, 14, 2, mi) ||
        s[16] != ':' || !digits(s, 17, 2, se))
        return false;
    if (!validDate(y, mo, d) || h > 23 || mi > 59 || se > 59) return false;
    size_t i = 19;
    if (i < s.size() && s[i] == '.') {
        size_t n = 0;
        while (i + 1 + n < s.size() && s[i + 1 + n] >= '0' && s[i + 1 + n] <= '9') ++n;
        if (n == 0 || n > 7) return false;
        i += 1 + n;
    }
    int offset = 0;
    if (i < s.size() && s[i] == 'Z') {
        ++i;
    } else {
        int oh, om;
        // Exactly six characters must remain, which also keeps s[i] and s[i + 3] in range. A text
        // with neither "Z" nor an offset is refused here, as its instant would be unknown.
        if (i + 6 != s.size() || (s[i] != '+' && s[i] != '-') || !digits(s, i + 1, 2, oh) || s[i + 3] != ':' ||
            !digits(s, i + 4, 2, om) || oh > 14 || om > 59)
            return false;
        offset = (oh * 3600 + om * 60) * (s[i] == '-' ? -1 : 1);
        i += 6;
    }
    if (i != s.size()) return false;
    // The offset is subtracted to get back to UTC: 09:30 at +01:00 is 08:30 UTC. `utc` is written
    // only here, so a failed parse leaves the caller's value alone.
    utc = daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + se - offset;
    return true;
}

int64_t DailyRewards::now() const {
    // The simulated offset is whole hours; 64 bits keep any stored value from overflowing.
    return engine().clock().utcNowSeconds() + static_cast<int64_t>(engine().store().getInt("DebugTime")) * 3600;
}

int DailyRewards::availableDay() const {
    if (days < 1) return 0;
    const ProgressStore& store = engine().store();
    int64_t last = 0;
    if (!parseTime(store.getString("LastRewardTime"), last)) return 1;  // never claimed, or unreadable
    const int64_t elapsed = now() - last;
    if (elapsed < 0) return 1;  // the clock went back past the claim
    if (elapsed < kDay) return 0;
    if (elapsed >= 2 * kDay) return 1;
    const int lastDay = store.getInt("LastReward");
    // With five days, a last claim of 3 opens day 4 and a last claim of 5 opens day 1. A stored
    // day outside the range also restarts at 1, for instance after `days` was lowered.
    return lastDay >= 1 && lastDay < days ? lastDay + 1 : 1;
}

void DailyRewards::onEnable() {
    findReceiver();
    refreshLabel();
}

void DailyRewards::findReceiver() {
    // The menu screen of this scene takes the claims.
    receiver_ = nullptr;
    // DailyRewardReceiver is not a Component, so the search goes over the components and
    // cross-casts each; the first match wins.
    for (Component* c : scene().findObjectsOfType<Component>())
        if (dynamic_cast<DailyRewardReceiver*>(c)) {
            receiver_ = c;
            break;
        }
}

// Refreshed every frame, so a day that opens or lapses while the panel is up shows without
// reopening it.
void DailyRewards::update(float) { refreshLabel(); }

void DailyRewards::refreshLabel() {
    Text* label = dayLabel.get();
    if (!label) return;
    const int day = availableDay();
    // Day 1 is at index 0. The receiver's own wording, when it has any, replaces this name.
    std::string what = day >= 1 && static_cast<size_t>(day) <= rewardNames.size() ? rewardNames[day - 1] : "";
    if (auto* r = dynamic_cast<const DailyRewardReceiver*>(receiver_.get()); r && day > 0)
        if (std::string said = r->rewardFor(day); !said.empty()) what = said;
    label->text = day > 0 ? "Day " + std::to_string(day) + (what.empty() ? "" : ": " + what) : "";
}

bool DailyRewards::claim() {
    // Read before anything is stored, because the writes below change what availableDay answers.
    const int day = availableDay();
    if (day <= 0) return false;
    ProgressStore& store = engine().store();
    // The claim and what it pays reach the disk in one commit: a crash can neither pay twice nor
    // take the day without paying.
    ProgressStore::Transaction claimed(store);
    store.setInt("LastReward", day);
    const int64_t t = now();
    store.setString("LastRewardTime", formatTime(t, engine().clock().localOffsetSeconds()));
    if (!receiver_) findReceiver();
    if (auto* r = dynamic_cast<DailyRewardReceiver*>(receiver_.get())) {
        r->giveDailyReward(day);
        r->NotificationCall();
    } else {
        engine().log().error("DailyRewards: no menu screen in the scene takes the claim");
    }
    refreshLabel();
    return true;
}

void DailyRewards::bind(Registry& r) {
    r.add<DailyRewards>("DailyRewards")
        .field("days", &DailyRewards::days)
        .field("rewardNames", &DailyRewards::rewardNames)
        .field("dayLabel", &DailyRewards::dayLabel)
        .method("Claim", &DailyRewards::Claim);
}
