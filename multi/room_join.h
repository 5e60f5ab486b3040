#pragma once
// The plain way into a public room until the home screen's lobby takes over: announce the
// player, read the lobby, join one room by its place in the list, record the room in GameVar
// and open "MultiplayerScene3DSplash". Lives in the scene it is made in.
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/routine.h"

namespace sicbo {

class MultiplayerRoomJoin : public engine::Behaviour {
public:
    static inline MultiplayerRoomJoin* instance = nullptr;
    static constexpr double kTimeoutSeconds = 20.0;

    int roomIndex = 0;
    // A private room's code: joined instead of a lobby room (its limit is the private one).
    std::string privateRoom;
    int64_t privateLimit = 1000000000;
    std::string splashScene = "MultiplayerScene3DSplash";
    // Why the join failed ("" while it runs or after it worked).
    std::string failure;
    bool joined = false;

    void Awake() override { instance = this; }
    void OnDestroy() override;
    void Start() override;

    void OnValidInfo(const std::string& rawJson);
    void OnLobbyInfo(const std::string& rawJson);
    void OnJoinReply(const std::string& rawJson);

private:
    engine::Routine Run();
    bool announced_ = false;
    bool lobbyAsked_ = false;
    int32_t chosenIndex_ = -1;
    int64_t chosenLimit_ = 0;
};

}  // namespace sicbo
