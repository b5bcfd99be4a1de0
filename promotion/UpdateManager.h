#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Binding.h"
#include "platform/core/Component.h"

class Registry;

// Weekly refresh of the downloaded promotion content, on the downloader's object.
class UpdateManager : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    // Raised when a refresh is due; the scene binds it to the downloader's DeleteAndRedownload.
    std::vector<Binding> redownload;
    int date = 0;   // day of the month at the last check
    int month = 0;  // month at the last check

    // Stored day of the month alone cannot tell how long ago a refresh was once a month has
    // ended, so the absolute local day of the last refresh is kept beside it.
    static constexpr const char* kDayNumberKey = "weeklyUpdateDayNumber";

    void CheckForDayUpdate();
    // Works out the local day of the last refresh.
    void CheckMonthChange();
    // Seven days or more since the last refresh.
    bool CheckForUpdate() const;
    void RedownloadFile();
    void UpdateDailyCounter();

private:
    int year_ = 1970;
    int64_t today_ = 0;
    int64_t lastRefreshDay_ = 0;
};
