#pragma once
// The multiplayer lobby of the home scene: the public rooms of the game server, one bar per
// room (name, limit, players), refreshed every 3 s while shown, and the join with its checks,
// loading bar and time-out. Quick play opens the lobby and joins its first room.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/routine.h"
#include "home/button_look.h"
#include "home/home_panel.h"
#include "net/zu_response.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace sicbo {

class LoadingScreenbar;

class MultiplayerLobbyBar : public engine::Behaviour {
public:
    std::array<ButtonLook, 3> RoomBarSprites;  // 0 open, 1 locked, 2 full
    std::array<ButtonLook, 2> JoinSprites;     // 0 open, 1 locked
    engine::Image* roombar = nullptr;
    engine::Image* joindummy = nullptr;
    engine::Text* ButtonText = nullptr;
    engine::Text* TableName = nullptr;
    engine::Text* tableNo = nullptr;
    engine::Text* tablelimit = nullptr;
    engine::Text* TablePlayers = nullptr;
    engine::Button* JoinButton = nullptr;

    void SetRoomBar(const std::string& Tableno, const std::string& RoomName, const std::string& RoomMaxLimit,
                    const std::string& RoomMaxPlayer, const std::string& buttonText, int32_t Barstatus,
                    bool isConnected);
    int roomIndex() const { return roomIndex_; }
    // A copy of the template points at its own labels and button.
    void OnCloned(const engine::CloneMap& map) override;

private:
    int roomIndex_ = -1;
};

class HomeSceneLobby : public HomePanel {
public:
    static inline HomeSceneLobby* instance = nullptr;
    // Most rooms a lobby reply may list; the rest are dropped with a log line.
    static constexpr size_t kMaxRooms = 64;
    static constexpr double kJoinTimeoutSeconds = 15.0;

    bool InstantiatingTables = true;  // load the table's splash ("MultiplayerScene3DSplash") first
    LoadingScreenbar* LoadingScreen = nullptr;
    engine::GameObject* NotEnoughCoinsPop = nullptr;
    bool JoinRoomClicked = false;
    engine::GameObject* RoomContainer = nullptr;
    engine::GameObject* roomBlock = nullptr;  // template of one bar (with a MultiplayerLobbyBar)
    engine::Text* Balance = nullptr;
    std::vector<ZuResponse::Room> staticLobbyRooms;

    void Awake() override;
    void OnDestroy() override;

    void InatializeMultiplayer();
    void Display() override;
    void Hide() override;
    void RoomjoinClick(int roomindex);
    void resetLobby();
    void SetRoomsInfo();
    // The pause rule: while the loading bar shows, the balance carried into the room comes back.
    void RestoreBalanceOnPause();

    bool listReceived() const { return received_; }
    std::vector<MultiplayerLobbyBar*> Bars() const;
    // How many join requests this lobby has sent to the game server.
    int joinsSent() const { return joinAttempt_; }

private:
    void OnLobbyInfo(const std::string& raw);
    void OnJoinReply(const std::string& raw);
    void JoinRoom(int i);
    void AddBar(const std::string& Tableno, const std::string& RoomName, const std::string& RoomMaxLimit,
                const std::string& RoomMaxPlayer, int32_t Barstatus, bool isConnected);
    void ClearBars();
    bool LoadingShown() const;
    void CloseLoadingBar();
    engine::Routine ActivityLoop();
    engine::Routine JoinTimeout(int attempt);
    engine::Routine EnterTable();

    bool received_ = false;
    std::optional<std::string> pendingRoom_;
    int joinAttempt_ = 0;
    engine::Coroutine activity_;
};

// The quick-play button: the lobby, then its first room two seconds later.
class HomeSceneQuickPlay : public engine::Behaviour {
public:
    void Load();

private:
    engine::Routine QuickPlay();
};

// The pieces of a join both the lobby and the tournaments share.
namespace home_join {
// The scene a join loads: the table's splash, or the table at once.
const char* TableScene(bool viaSplash);
bool SocketOpen();
void Reconnect();
// The room the last granted join entered (a lobby room's name, or "tournment_N").
inline std::string joinedRoomName;
// "You're disconnected, Reconnect?" whose OK asks the link to connect.
void AskToReconnect();
// A dialog whose OK announces the player again.
void DialogThenAnnounce(const std::string& text);
}  // namespace home_join

}  // namespace sicbo
