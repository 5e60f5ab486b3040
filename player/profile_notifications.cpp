/*
 * Holds one shared pointer to the registered reminder service and falls back to an object that
 * only logs while that pointer is null, so callers need no null check.
 */
#include "player/profile_notifications.h"

#include "player/game_var.h"

namespace sicbo {
namespace {

class StandInNotifications final : public ProfileNotifications {
public:
    void CheckPlayerNotificationStatus() override {
        GameVar::LogString("CheckPlayerNotificationStatus: notification service stand-in");
    }
    void CancleNotification() override { GameVar::LogString("CancleNotification: notification service stand-in"); }
};

StandInNotifications standIn;
// Borrowed and not deleted here; null selects standIn.
ProfileNotifications* current = nullptr;

}  // namespace

ProfileNotifications& CurrentProfileNotifications() { return current ? *current : standIn; }

void SetProfileNotifications(ProfileNotifications* service) { current = service; }

}  // namespace sicbo
