#pragma once
#include <string>

// Title (Line1) and message (Line2) of a reminder notification.
struct notificationData {
    std::string Line1;
    std::string Line2;
};
