#include "shell/platform_services.h"

#include "player/game_var.h"

namespace sicbo {
namespace {

class AnalyticsStandIn final : public AnalyticsService {
public:
    void Initialize() override { GameVar::LogString("analytics: initialised (stand-in)"); }
};

class SocialLoginStandIn final : public SocialLoginService {
public:
    void Initialize() override { GameVar::LogString("social login: initialised (stand-in)"); }
};

class GuestRegistrationStandIn final : public GuestRegistrationService {
public:
    void RigsterUser() override { GameVar::LogString("guest registration: no web API client yet (stand-in)"); }
};

class GameServerStandIn final : public GameServerConnection {
public:
    bool IsOpen() const override { return false; }
    void Connect() override { GameVar::LogString("game server: no transport yet (stand-in)"); }
};

class RewardsTrackStandIn final : public RewardsTrackStore {
public:
    void GetRewardData() override { GameVar::LogString("rewards track: nothing to load (stand-in)"); }
};

// One registered service or its stand-in.
template <class Service, class StandIn>
struct Slot {
    StandIn standIn;
    // Not owned: replacing or clearing the pointer destroys nothing.
    Service* current = nullptr;
    // The choice is made at the moment of the call. A reference fetched before a Set... or Reset
    // call still names the earlier object, so fetch it again afterwards.
    Service& get() { return current ? *current : standIn; }
};

Slot<AnalyticsService, AnalyticsStandIn> analytics;
Slot<SocialLoginService, SocialLoginStandIn> socialLogin;
Slot<GuestRegistrationService, GuestRegistrationStandIn> guestRegistration;
Slot<GameServerConnection, GameServerStandIn> gameServer;
Slot<RewardsTrackStore, RewardsTrackStandIn> rewardsTrack;

}  // namespace

AnalyticsService& PlatformServices::Analytics() { return analytics.get(); }
SocialLoginService& PlatformServices::SocialLogin() { return socialLogin.get(); }
GuestRegistrationService& PlatformServices::GuestRegistration() { return guestRegistration.get(); }
GameServerConnection& PlatformServices::GameServer() { return gameServer.get(); }
RewardsTrackStore& PlatformServices::RewardsTrack() { return rewardsTrack.get(); }

void PlatformServices::SetAnalytics(AnalyticsService* service) { analytics.current = service; }
void PlatformServices::SetSocialLogin(SocialLoginService* service) { socialLogin.current = service; }
void PlatformServices::SetGuestRegistration(GuestRegistrationService* service) { guestRegistration.current = service; }
void PlatformServices::SetGameServer(GameServerConnection* service) { gameServer.current = service; }
void PlatformServices::SetRewardsTrack(RewardsTrackStore* service) { rewardsTrack.current = service; }

void PlatformServices::Reset() {
    analytics.current = nullptr;
    socialLogin.current = nullptr;
    guestRegistration.current = nullptr;
    gameServer.current = nullptr;
    rewardsTrack.current = nullptr;
}

}  // namespace sicbo
