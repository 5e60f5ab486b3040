#pragma once
// The contents of the home screen's private-room panel (behaviour in home/): the choice of
// create or join ("PrivateCreate", "PrivateJoin"), the wait for the room, the code with its
// share and play buttons ("RoomCode", "PrivateShare", "PrivatePlay"), and the join by code
// ("RoomCodeInput", "PrivateJoinGo"). It fills a panel the home scene made (framed, titled,
// with its close button, which is the panel's back).
namespace sicbo {
class HomeScenePrivateRoom;
class LoadingScreenbar;
class PrivateRoomLogic;
}  // namespace sicbo

namespace sicbo::scenes {

void BuildPrivateRoomPanel(PrivateRoomLogic* logic, HomeScenePrivateRoom* gate, LoadingScreenbar* loading);

}  // namespace sicbo::scenes
