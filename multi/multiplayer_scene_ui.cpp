// The multiplayer scene's clock, camera views, roll result and pop-ups.
#include <cmath>

#include "common/json_record.h"
#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/mathf.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "multi/multiplayer_messages.h"
#include "multi/multiplayer_panels.h"
#include "multi/multiplayer_scene_manager_3d.h"
#include "multi/multiplayer_scene_table_3d.h"
#include "multi/multiplayer_scene_ui_handler_3d.h"
#include "multi/server_message_check.h"
#include "net/server_response_handler.h"
#include "net/zu_response.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "single/table_fx.h"

namespace sicbo {
namespace {

// False when the scene has no room manager, so a missing manager never silences the countdown.
bool PanelsUp() {
    const MultiplayerSceneManager3D* room = MultiplayerSceneManager3D::instance;
    return room && (room->LoadingScreenUp() || room->ReconnectionPanelUp());
}

}  // namespace

// Rooms 2 to 11 share looks in pairs: 2 and 3 give 1, 10 and 11 give 5, any other index gives 0.
// The remainder keeps the result inside the models at hand, so room 11 with 4 models gives 5 % 4 =
// 1; a count of 0 or less gives 0 instead of dividing by zero.
int TableLookOfRoom(int32_t roomIndex, int modelCount) {
    int look = 0;
    if (roomIndex >= 2 && roomIndex <= 11) look = roomIndex / 2;
    return modelCount > 0 ? look % modelCount : 0;
}

void MultiplayerSceneUIHandler3D::Awake() { instance = this; }

void MultiplayerSceneUIHandler3D::OnDestroy() {
    // Another handler may have taken over `instance` by now; its pointer must survive this one's
    // destruction.
    if (instance == this) instance = nullptr;
}

void MultiplayerSceneUIHandler3D::Start() {
    clock = 15.0f;
    maxClock = 15.0f;
    clocking = false;
    slotIndexCounter = 0;
    ResetHistory();
    StartCoroutine(ClockRoutine());
    using H = MultiplayerSceneUIHandler3D;
    ServerResponseHandler::SubscribeResponse("ECHO", OnServerResponse::Bind(this, &H::ECHO));
    ServerResponseHandler::SubscribeResponse("CLOCK", OnServerResponse::Bind(this, &H::ON_CLOCK));
    ServerResponseHandler::SubscribeResponse("DICE_ROLLED", OnServerResponse::Bind(this, &H::ON_DICE_ROLL));
    ServerResponseHandler::SubscribeResponse("ROUND_STARTED", OnServerResponse::Bind(this, &H::ON_ROUND_STARTED));
}

void MultiplayerSceneUIHandler3D::Update() {
    if (clockFill)
        clockFill->fillAmount =
            clocking && maxClock > 0.0f ? (clock - engine::Time::deltaTime + 1.0f) / maxClock : 0.0f;
}

void MultiplayerSceneUIHandler3D::ResetHistory() { ClearRollRows(); }

void MultiplayerSceneUIHandler3D::ECHO(const std::string& rawJson) { (void)json::FromJson<ZuResponse::Echo>(rawJson); }

void MultiplayerSceneUIHandler3D::ON_CLOCK(const std::string& rawJson) {
    using message_check::Kind;
    auto update = message_check::Read<ZuResponse::ClockUpdate>(rawJson, "CLOCK",
                                                               {{"TIME", Kind::Integer}, {"TOTAL", Kind::Integer}});
    // A message that fails the check changes nothing: betting and the clock stay as they were.
    if (!update) return;
    if (MultiplayerSceneTable3D* table = MultiplayerSceneTable3D::instance) table->canPlaceBets = update->TIME > 0;
    // Widened to 64 bits before the sign is dropped, because the smallest 32-bit value has no
    // positive counterpart.
    maxClock = static_cast<float>(std::abs(static_cast<int64_t>(update->TOTAL)));
    SetClock(update->TIME > 0);
    clock = static_cast<float>(update->TIME);
    if (update->TIME < 1) {
        table_fx::ShowToast(multi_messages::kNoMoreBets, 2.0f, toastPanel);
        LocalPlayer::speechtxt = multi_messages::kNoMoreBets;
        table_fx::StartDealerVoice();
    }
}

// Refills the clock without starting it; counting begins with a CLOCK message whose TIME is above
// 0.
void MultiplayerSceneUIHandler3D::ON_ROUND_STARTED(const std::string&) {
    clock = std::abs(maxClock);
    DestroyProfitPops();
}

void MultiplayerSceneUIHandler3D::ON_DICE_ROLL(const std::string& rawJson) {
    if (!ReadDiceRolled(rawJson)) return;
    SetClock(false);
    clock = std::abs(maxClock);
}

void MultiplayerSceneUIHandler3D::SetClock(bool state) {
    clocking = state;
    // The bar empties at once, while the clock object stays visible until ClockRoutine's next
    // pass, up to about a second later.
    if (!state && clockFill) clockFill->fillAmount = 0.0f;
}

// Runs for the handler's whole life, one pass per real second whatever the time scale. With TIME 5
// the label shows "5s", then the count drops to 4 (single tick), 3 (double tick, "Enter" set), 2
// (last-bets call), 1, and 0, which is silent.
engine::Routine MultiplayerSceneUIHandler3D::ClockRoutine() {
    for (;;) {
        if (clocking) {
            if (clockObject && !clockObject->activeSelf()) clockObject->SetActive(true);
            if (clockText) clockText->text = std::to_string(static_cast<int>(clock)) + "s";
            co_await engine::EndOfFrame{};
            clock = std::max(clock, 0.0f) - 1.0f;
            // Behind the loading screen or the reconnection panel the count goes on, but without
            // ticks, animation or voice.
            if (clock > 0.0f && !PanelsUp()) {
                table_fx::PlayClip(clock > 3.0f ? "timersingle" : "timerdouble");
                if (clockAnim) clockAnim->SetBool("Enter", clock <= 3.0f);
                const MultiplayerSceneManager3D* room = MultiplayerSceneManager3D::instance;
                // The exact float comparison holds because the clock is set from whole numbers and
                // falls by exactly 1.
                if (clock == 2.0f && LocalPlayer::sounds && !(room && room->LoadingScreenUp())) {
                    LocalPlayer::speechtxt = multi_messages::kLastBets;
                    table_fx::StartDealerVoice();
                }
            }
        } else {
            if (clockText) clockText->text = "0s";
            if (clockObject && clockObject->activeSelf()) clockObject->SetActive(false);
            clock = 0.0f;
        }
        co_await engine::WaitForSecondsRealtime{1.0};
    }
}

// Faces 1 to 6 map to indexes 0 to 5 of the first dice set, whatever `diceColorNo` says; null for
// any other face or when no set is loaded.
std::shared_ptr<engine::Sprite> MultiplayerSceneUIHandler3D::FaceSprite(int32_t face) const {
    if (HistoryDice.empty() || face < 1 || face > 6) return nullptr;
    return HistoryDice.front()[static_cast<size_t>(face - 1)];
}

// A face without a sprite leaves the earlier image in place. The spoken line is only prepared
// here, for SetRollResultAt to start: 2, 3 and 6 end in a total of 11.
void MultiplayerSceneUIHandler3D::WriteRollResult(int32_t dice1, int32_t dice2, int32_t dice3) {
    if (HistoryPanel3D* history = HistoryPanel3D::Instance) history->DuplicateHistoryObject(dice1, dice2, dice3);
    ShiftInRoll(dice1, dice2, dice3, "  ", false);
    const std::array<int32_t, 3> faces{dice1, dice2, dice3};
    for (size_t i = 0; i < 3; ++i)
        if (diceImages[i])
            if (auto sprite = FaceSprite(faces[i])) diceImages[i]->sprite = sprite;
    if (UpperLeftDiceParentObject) UpperLeftDiceParentObject->SetActive(true);
    LocalPlayer::speechtxt = std::to_string(dice1) + ". " + std::to_string(dice2) + ". " + std::to_string(dice3) +
                             ". Total  is, " + std::to_string(dice1 + dice2 + dice3);
}

// The result is written before any wait. With sound on and no loading screen the voice starts a
// second later and the routine lasts about 4.5 seconds, otherwise 3.5; both paths end by stopping
// the voice routines.
engine::Routine MultiplayerSceneUIHandler3D::SetRollResultAt(int32_t dice1, int32_t dice2, int32_t dice3) {
    WriteRollResult(dice1, dice2, dice3);
    const MultiplayerSceneManager3D* room = MultiplayerSceneManager3D::instance;
    if (LocalPlayer::sounds && !(room && room->LoadingScreenUp())) {
        co_await engine::WaitForSeconds{1.0f};
        table_fx::StartDealerVoice();
    }
    co_await engine::WaitForSeconds{3.5f};
    table_fx::StopDealerVoiceRoutines();
}

void MultiplayerSceneUIHandler3D::SetTableDiceColor(int DiceIndex) {
    diceColorNo = DiceIndex;
    const size_t faces = HistoryDice.empty() ? 0 : HistoryDice.front().size();
    GameVar::LogString("History dice copy array ::" + std::to_string(faces));
}

}  // namespace sicbo
