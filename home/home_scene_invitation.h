#pragma once
// The home screen's side of a friend's invitation to a private room: a dialog, in front of the
// home screen and of any of its panels, with who invites and the room's code, JOIN and NO.
//
// It shows the oldest invitation the inbox (`RoomInvitationInbox`) holds, one at a time, when
// nothing else is in the way: no other dialog open, no join waiting for its answer, no table
// loading, the home splash gone. JOIN takes the private-room panel's own join by code (the
// panel opened at its join step, the code in its field, its gate, its refusals as the server
// words them); NO, or the back key, closes it. Either answer removes the invitation. A player no
// longer signed in with the social network has no invitations: the inbox is emptied.
#include <functional>
#include <string>

#include "engine/ui.h"
#include "home/room_invitations.h"

namespace sicbo {

class LoadingScreenbar;
class PrivateRoomLogic;

// The dialog's modal layer: the back key answers NO.
class InvitationDialog : public engine::Modal {
public:
    std::function<void()> onBack;
    void OnBackKey() override {
        if (onBack) onBack();
    }
};

class HomeSceneInvitation : public engine::Behaviour {
public:
    static inline HomeSceneInvitation* instance = nullptr;

    engine::GameObject* Dialog = nullptr;  // holds the InvitationDialog; hidden while none shows
    engine::Text* SenderText = nullptr;    // "<name> invites you to a private room"
    engine::Text* CodeText = nullptr;      // "ROOM CODE : <code>"
    PrivateRoomLogic* privateRoom = nullptr;
    LoadingScreenbar* loading = nullptr;  // the room-loading bar: up while a table loads
    engine::GameObject* splash = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnJoin();
    void OnNo();

    bool showing() const { return Dialog && Dialog->activeSelf(); }
    // The invitation on screen (meaningful while showing()).
    const RoomInvitation& shown() const { return shown_; }

private:
    bool InTheWay() const;
    void Show(const RoomInvitation& invitation);
    void Close();
    RoomInvitation shown_;
};

}  // namespace sicbo
