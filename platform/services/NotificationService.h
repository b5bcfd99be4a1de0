#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Math.h"

class Overlay;
class ProgressStore;
class Clock;
class Log;

// One local reminder for the player, shown `delaySeconds` from when it is scheduled.
struct Notification {
    int64_t delaySeconds = 0;
    std::string title;
    std::string message;
    Color smallIconColor{1, 1, 1, 1};
    std::string smallIcon;  // style name of the small icon
    std::string largeIcon;  // empty: the application's icon
};

// Local notifications. A phone build hands them to the system; the desktop keeps them itself.
class NotificationService {
public:
    virtual ~NotificationService() = default;
    virtual void schedule(const Notification& n) = 0;
    // Once, when the engine owning it is built (store, clock and overlays are ready then).
    virtual void attach(ProgressStore&, const Clock&, Log&) {}
    // What the service draws on the screen itself (reminder toasts); none for a system's own.
    virtual Overlay* overlay() { return nullptr; }
};
