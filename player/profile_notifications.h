#pragma once
// The reminder service as the profile load sees it. When the player has switched reminders
// off, LoadLocalPlayer asks it to note that and cancel everything scheduled. The real
// service (local notifications) registers itself; until then a stand-in only logs.
namespace sicbo {

class ProfileNotifications {
public:
    virtual ~ProfileNotifications() = default;
    virtual void CheckPlayerNotificationStatus() = 0;
    virtual void CancleNotification() = 0;
};

// The service in use (the stand-in when none is registered).
ProfileNotifications& CurrentProfileNotifications();
// Registers a service; nullptr puts the stand-in back. The caller keeps ownership and
// unregisters before it goes away.
void SetProfileNotifications(ProfileNotifications* service);

}  // namespace sicbo
