#include "home/home_scene_invitation.h"

#include "home/home_messages.h"
#include "home/home_scene_private_room.h"
#include "player/local_player.h"
#include "shell/general_fx.h"
#include "shell/loading_bars.h"

namespace sicbo {

void HomeSceneInvitation::Awake() { instance = this; }

void HomeSceneInvitation::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Back home: the player sits in no room now.
void HomeSceneInvitation::Start() { RoomInvitationInbox::SeatedIn(""); }

void HomeSceneInvitation::Update() {
    RoomInvitationInbox* inbox = RoomInvitationInbox::instance;
    if (!inbox) return;
    if (!static_cast<bool>(LocalPlayer::isLoggedIn)) {
        // They were sent to the social account the player has left.
        inbox->Clear();
        if (showing()) Close();
        return;
    }
    const RoomInvitation* front = inbox->Front();
    if (showing()) {
        // A newer invitation to the same room took the place of the one on screen.
        if (front && front->code == shown_.code && front->sender != shown_.sender) Show(*front);
        return;
    }
    inbox->Prune();
    front = inbox->Front();
    if (front && !InTheWay()) Show(*front);
}

bool HomeSceneInvitation::InTheWay() const {
    if (engine::Modal::front()) return true;  // another dialog is open
    if (loading && loading->gameObject()->activeInHierarchy()) return true;
    if (privateRoom && !privateRoom->pending().empty()) return true;
    return splash && splash->activeInHierarchy();
}

void HomeSceneInvitation::Show(const RoomInvitation& invitation) {
    const bool wasShowing = showing();
    shown_ = invitation;
    const std::string& who = invitation.sender.empty() ? std::string(home_messages::kUnnamedFriend) : invitation.sender;
    if (SenderText) SenderText->text = who + home_messages::kInvitesYou;
    if (CodeText) CodeText->text = home_messages::kInvitationCode + invitation.code;
    if (Dialog) Dialog->SetActive(true);
    if (!wasShowing) PlayFx("popup");
}

void HomeSceneInvitation::Close() {
    if (Dialog) Dialog->SetActive(false);
}

void HomeSceneInvitation::OnNo() {
    if (!showing()) return;
    PlayFx("buttonclick");
    Close();
    if (RoomInvitationInbox* inbox = RoomInvitationInbox::instance) inbox->Remove(shown_.code);
}

void HomeSceneInvitation::OnJoin() {
    if (!showing()) return;
    PlayFx("buttonclick");
    const RoomInvitation invitation = shown_;
    Close();
    if (RoomInvitationInbox* inbox = RoomInvitationInbox::instance) inbox->Remove(invitation.code);
    if (!static_cast<bool>(LocalPlayer::isLoggedIn)) {
        if (auto* fx = GeneralFX::instance) fx->ShowNonDestroyDialog(home_messages::kPrivateNeedsFacebook, [] {});
        return;
    }
    if (!privateRoom) return;
    // The panel's own join by code, as if the player had typed it. A room of the player's own
    // made and not entered is given up first, as leaving the panel does.
    if (privateRoom->isActive) privateRoom->Onback();
    privateRoom->OnDisplayPrivatePanel();
    privateRoom->onJoinRoomBtnClick();
    if (privateRoom->RoomIdInput) privateRoom->RoomIdInput->SetText(invitation.code);
    privateRoom->OnJoinClick();
}

}  // namespace sicbo
