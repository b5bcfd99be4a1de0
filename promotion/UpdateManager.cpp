#include "promotion/UpdateManager.h"

#include "platform/core/Binding.h"
#include "platform/runtime/Engine.h"
#include "platform/services/LocalDate.h"
#include "platform/services/ProgressStore.h"
#include "platform/scene/Registry.h"
#include "promotion/IconInfoCodec.h"

void UpdateManager::CheckForDayUpdate() {
    LocalDate now = LocalDate::today(engine().clock());
    date = now.day;
    month = now.month;
    year_ = now.year;
    today_ = now.dayNumber;
    ProgressStore& store = engine().store();
    if (!store.hasKey("DailyCounter")) {
        // First check after installation: the schedule starts today, no refresh.
        store.setInt("DailyCounter", 0);
        store.setInt("weeklyUpdate", date);
        store.setInt(kDayNumberKey, static_cast<int32_t>(today_));
        return;
    }
    CheckMonthChange();
    if (!CheckForUpdate()) return;
    RedownloadFile();
    store.setInt("weeklyUpdate", date);
    store.setInt(kDayNumberKey, static_cast<int32_t>(today_));
}

void UpdateManager::CheckMonthChange() {
    ProgressStore& store = engine().store();
    if (store.hasKey(kDayNumberKey)) {
        lastRefreshDay_ = store.getInt(kDayNumberKey);
        return;
    }
    // Stored before the day number was kept: the last refresh was on the most recent day with
    // the stored day of the month, in this month or the one before.
    int stored = store.getInt("weeklyUpdate");
    if (stored < 1 || stored > 31) {
        lastRefreshDay_ = today_ - 7;  // unusable: refresh, which starts the schedule afresh
        return;
    }
    if (stored <= date) {
        lastRefreshDay_ = LocalDate::dayNumberOf(year_, month, stored);
    } else {
        int y = month == 1 ? year_ - 1 : year_, m = month == 1 ? 12 : month - 1;
        int d = std::min(stored, LocalDate::daysInMonth(y, m));
        lastRefreshDay_ = LocalDate::dayNumberOf(y, m, d);
    }
}

bool UpdateManager::CheckForUpdate() const { return today_ - lastRefreshDay_ >= 7; }

void UpdateManager::RedownloadFile() {
    for (const Binding& b : redownload) b.invoke();
    UpdateDailyCounter();
}

void UpdateManager::UpdateDailyCounter() {
    ProgressStore& store = engine().store();
    int32_t v = store.getInt("DailyCounter");
    int32_t next = static_cast<int32_t>(((static_cast<int64_t>(v) + 1) % 7 + 7) % 7);
    store.setInt("DailyCounter", next);
    store.flush();
}

void UpdateManager::bind(Registry& r) {
    r.add<UpdateManager>("UpdateManager")
        .field("redownload", &UpdateManager::redownload)
        .method("CheckForDayUpdate", &UpdateManager::CheckForDayUpdate);
}
