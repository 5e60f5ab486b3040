#pragma once
// The root of the multiplayer table scene: asks the server for the table's state, follows
// the server-driven rounds (round start, betting, dice roll, settlement), watches the
// connection, the internet and the round-trip delay, handles invitations and removals in a
// private room, and leaves back to "HomeScene". One per scene, `instance`.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "single/screen_adaptation.h"

namespace engine {
class Camera;
class CanvasScaler;
class Text;
}  // namespace engine

namespace sicbo {

class MultiplayerScenePlayer3D;

class MultiplayerSceneManager3D : public engine::Behaviour {
public:
    static inline MultiplayerSceneManager3D* instance = nullptr;

    static constexpr double kLoadingFirstWait = 45.0;
    static constexpr double kLoadingSecondWait = 20.0;

    bool isThisPlayedMove = false;
    std::array<MultiplayerScenePlayer3D*, 4> roomPlayers{};
    bool isDicecolorSet = false;
    std::vector<std::string> InvitedFriendList;
    std::vector<std::string> completedTaskList, ShownTaskList;
    engine::GameObject* loadingScreen = nullptr;
    engine::GameObject* toastPanel = nullptr;
    engine::GameObject* RewardToastParent = nullptr;
    engine::GameObject* levleUpParent = nullptr;
    engine::GameObject* ReconnectionPanel = nullptr;
    bool isServerResponding = false;
    bool isPrivateRoom = false;
    std::string PrivateRoomName;   // a private room's code, as the players type it
    std::string PrivateRoomAdmin;  // the server id of its admin
    engine::GameObject* PrivateRoomObjects = nullptr;
    engine::Text* privateRoomcodetext = nullptr;
    engine::GameObject* FriendListPanel = nullptr;
    engine::GameObject* InviteContainer = nullptr;
    // One friend's row of the invitation list (a button with a label); its two looks: the
    // friend not yet in the room, and already in it.
    engine::GameObject* FriendRowTemplate = nullptr;
    engine::Color FriendRowColor = engine::Color::white(), InvitedRowColor = engine::Color::white();
    engine::GameObject* InviteButton = nullptr;  // shown in a private room
    // Asks the social network for the friend list again (into LocalPlayer::friends); unset: no
    // refresh. The persistent services set it.
    static inline std::function<void(std::function<void()> loaded)> fetchFriends;
    int showrewardafter = 0;
    int SlowTimeCount = 0;
    bool ReturnedFromPause = false;
    engine::CanvasScaler* MainCanvasUI = nullptr;
    engine::Camera* mainCamera = nullptr;
    // Camera and canvas fitted to the screen's shape, again after the window is resized.
    TableScreenFit screenFit;
    bool iPadGraphics = false;
    bool ExitPanelOpen = false;
    bool ShownConnectLostPop = false;
    engine::Text* winRateText = nullptr;

    // Counted for tests and the scripted player: rolls whose settlement ran to its end, and
    // the dice of the latest roll.
    int settledRounds = 0;
    int roundStarts = 0;
    std::array<int32_t, 3> lastDice{0, 0, 0};
    int creditBacks = 0;  // connection losses that credited open bets back

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    void OnTableInfo(const std::string& rawJson);
    void ON_DICE_ROLL(const std::string& rawJson);
    void OnPlayerJoin(const std::string& rawJson);
    void ON_ROUND_STARTED(const std::string& rawJson);
    void OnGameOver(const std::string& rawJson);
    void OnTimeStamp(const std::string& rawJson);

    void OnButtonClick(const std::string& btnName);
    void KickPlayerFromRoom(const std::string& Playertoken);
    void RemovePlayerFromList(const std::string& fbid);
    void PlayerRemovedFromServer();
    void SendPlayerInfo();
    void setWinRate();
    void goBack();
    void TestTableInfoCall();
    // A tap on a friend's row of the invitation list.
    void SendFriendInvite(const std::string& fbid);
    bool leaving() const { return leaving_; }

    bool LoadingScreenUp() const;
    bool ReconnectionPanelUp() const;
    // Sum of the non-negative values in the first seat's bet map.
    int64_t LocalBetSum() const;
    MultiplayerScenePlayer3D* LocalSeat() const { return roomPlayers[0]; }
    MultiplayerScenePlayer3D* SeatOfToken(const std::string& token) const;
    // A round start: every seat's total bet of the round just finished into GEtMaxBet, and the
    // local player's highest-bet round counted for the rewards track. The seats' handlers and
    // this one's call it; it acts once per message, for whichever runs first, so every total
    // is read before any seat clears its round.
    void TakeRoundTotals();

private:
    engine::Routine LoadingWatchdog();
    engine::Routine ConnectionWatch();
    engine::Routine InternetWatch();
    engine::Routine PlayerInfoLoop();
    engine::Routine RollSequence(int32_t d1, int32_t d2, int32_t d3);
    engine::Routine StartSequence();
    engine::Routine LeaveAfter(double seconds);
    void CloseLoading();
    void CreditBackLocalBets();
    void LeaveToHome(bool terminate);
    friend bool IsAdmin(const MultiplayerSceneManager3D& room);
    void CheckRewards();
    void OpenFriendList();
    engine::Routine RefreshFriendList();
    bool leaving_ = false;
    engine::Coroutine watchdog_;
    engine::Coroutine roll_;
    int rollGeneration_ = 0;
    uint64_t roundTotalsTakenAt_ = 0;  // the message whose round totals were taken
};

}  // namespace sicbo
