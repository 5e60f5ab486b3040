#pragma once
// Private rooms from the home screen: a table of the game server that a player signed in with
// the social network opens and shares by its code, and that friends join by typing the code.
//
// `PrivateRoomLogic` is the panel with its steps (choose create or join; waiting for the
// room; the code with share and play; the code field of a join). `HomeScenePrivateRoom` is
// the gate a create passes first: online, the game server's link open, signed in with the
// social network, and the friend list fetched (the table's invitations use it).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/routine.h"
#include "home/home_panel.h"

namespace engine {
class InputField;
class Text;
}  // namespace engine

namespace sicbo {

class LoadingScreenbar;
class PrivateRoomLogic;

class HomeScenePrivateRoom : public engine::Behaviour {
public:
    static inline HomeScenePrivateRoom* instance = nullptr;
    // Asks the social network for the player's friends (into LocalPlayer::friends) and calls
    // back once they are there. Unset: no friend list can be had, the create waits in vain.
    static inline std::function<void(std::function<void()> loaded)> fetchFriends;
    static constexpr double kFriendsTimeoutSeconds = 10.0;

    // The multiplayer lobby's room-loading bar, taken when this first becomes active.
    LoadingScreenbar* LoadingScreen = nullptr;
    PrivateRoomLogic* logic = nullptr;  // where a create goes once the gate is passed

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // "create": the gate, then the create step of the panel. Other names do nothing.
    void OnUIButtonClick(const std::string& btnName);
    // The first two checks of the gate (internet, the game server's link), with their messages;
    // a join by code passes them too.
    static bool Reachable();

private:
    engine::Routine FriendsTimeout(int attempt);
    int attempt_ = 0;
    bool waiting_ = false;
};

class PrivateRoomLogic : public HomePanel {
public:
    static inline PrivateRoomLogic* instance = nullptr;
    static constexpr int64_t kRoomLimit = 1000000000;
    static constexpr double kReplyTimeoutSeconds = 20.0;
    static constexpr double kSceneTimeoutSeconds = 10.0;

    engine::InputField* RoomIdInput = nullptr;
    engine::Text* CodeSharetext = nullptr;
    engine::GameObject* SelectionPanel = nullptr;
    engine::GameObject* CreateRoomPanel = nullptr;
    engine::GameObject* JoinRoompanel = nullptr;
    engine::GameObject* RoomCodeSharepanel = nullptr;
    LoadingScreenbar* LoadingScreen = nullptr;
    engine::GameObject* PrivatePanel = nullptr;
    engine::Text* BalanceText = nullptr;
    bool InstantiatingTables = true;  // load the table's splash first

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The panel opens at its first step, and closes as its back button does.
    void Display() override { OnDisplayPrivatePanel(); }
    void Hide() override { Onback(); }

    void OnDisplayPrivatePanel();
    void onCreateBtnClick();
    void onJoinRoomBtnClick();
    void OnJoinClick();
    void OnCodeShareClick();
    void onPalyClick();
    void Onback();

    // What the share sheet was given last (subject, text), for the screens that show it.
    const std::string& sharedText() const { return sharedText_; }
    // The request waiting for its reply ("create_private_room", "join_private_room" or "").
    const std::string& pending() const { return pending_; }

private:
    void Subscribe();
    void OnCreateReply(const std::string& raw);
    void OnJoinReply(const std::string& raw);
    bool TakeReply(const std::string& type, const std::string& raw, bool* success, std::string* msg, int32_t* index,
                   std::string* code);
    void Refused(const std::string& msg);
    bool LoadingShown() const;
    void HideLoading();
    void EnterTable();
    engine::Routine ReplyTimeout(int attempt);
    engine::Routine SceneTimeout();

    bool subscribed_ = false;
    std::string pending_;
    int attempt_ = 0;
    std::string sharedText_;
    std::string roomCode_;  // of the room created or asked for last
};

}  // namespace sicbo
