/*
 * Appends each scheduled notification to a public list in call order and shows nothing.
 */
#pragma once
#include <vector>

#include "platform/services/NotificationService.h"

// Headless: remembers what was scheduled.
class HeadlessNotifications : public NotificationService {
public:
    void schedule(const Notification& n) override { scheduled.push_back(n); }
    std::vector<Notification> scheduled;
};
