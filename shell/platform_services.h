#pragma once
// What start-up needs from services that live in other modules or outside the game: the
// analytics and social-login SDKs, the web API's guest registration, the game-server
// connection and the rewards track. Each is a small interface; the module that owns the real
// one registers it. Until then a stand-in does nothing but log that it is a stand-in.
#include <string>

namespace sicbo {

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void Initialize() = 0;
};

class SocialLoginService {
public:
    virtual ~SocialLoginService() = default;
    virtual void Initialize() = 0;
};

// Registers a new guest account on the web API; runs on its own (the caller does not wait).
class GuestRegistrationService {
public:
    virtual ~GuestRegistrationService() = default;
    virtual void RigsterUser() = 0;
};

class GameServerConnection {
public:
    virtual ~GameServerConnection() = default;
    virtual bool IsOpen() const = 0;
    // Asks the transport to connect (it connects asynchronously).
    virtual void Connect() = 0;
};

// The rewards track's records, loaded from the profile at start-up.
class RewardsTrackStore {
public:
    virtual ~RewardsTrackStore() = default;
    virtual void GetRewardData() = 0;
};

// The registered services. Set... takes a pointer the caller keeps alive (and unregisters
// with nullptr before it goes); with nothing registered the getters return stand-ins.
struct PlatformServices {
    static AnalyticsService& Analytics();
    static SocialLoginService& SocialLogin();
    static GuestRegistrationService& GuestRegistration();
    static GameServerConnection& GameServer();
    static RewardsTrackStore& RewardsTrack();

    static void SetAnalytics(AnalyticsService* service);
    static void SetSocialLogin(SocialLoginService* service);
    static void SetGuestRegistration(GuestRegistrationService* service);
    static void SetGameServer(GameServerConnection* service);
    static void SetRewardsTrack(RewardsTrackStore* service);
    // Every slot back to its stand-in (tests).
    static void Reset();
};

}  // namespace sicbo
