// Placing, clearing and repeating the local player's bets at the multiplayer table, the
// chips drawn on every place, the undo marks, the dice animation and the win stack.
#include <functional>

#include <glm/gtc/quaternion.hpp>

#include "engine/animator.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "multi/multiplayer_messages.h"
#include "multi/multiplayer_panels.h"
#include "multi/multiplayer_scene_manager_3d.h"
#include "multi/multiplayer_scene_player_3d.h"
#include "multi/multiplayer_scene_table_3d.h"
#include "multi/room_fx.h"
#include "net/core_web_socket.h"
#include "net/zu_request.h"
#include "player/csharp_extensions.h"
#include "player/reward_counters.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/table_ledger.h"
#include "single/table_fx.h"
#include "table/win_stack.h"
#include "tablegui/table_gui.h"

namespace sicbo {
namespace {

namespace msg = multi_messages;

bool IsOpen(const engine::GameObject* panel) { return panel && panel->activeInHierarchy(); }

MultiplayerScenePlayer3D* LocalSeat() {
    MultiplayerSceneManager3D* room = MultiplayerSceneManager3D::instance;
    return room ? room->LocalSeat() : nullptr;
}

// A place that takes bets (not a seat's pile, the stack or the tray).
bool IsBetPlace(const std::string& name) {
    return name != "stack" && name != "chips" && name.find("player") == std::string::npos;
}

const glm::quat kLyingOnFelt = engine::EulerToQuat(glm::vec3(90.0f, 0.0f, 0.0f));

}  // namespace

// Looks the name up with find, so an unknown one gives null and adds no empty place to the map.
OnlineSicbo3DBetStruct* MultiplayerSceneTable3D::MutablePlace(const std::string& lineName) {
    auto it = tableBets.find(lineName);
    return it == tableBets.end() ? nullptr : &it->second;
}

const OnlineSicbo3DBetStruct* MultiplayerSceneTable3D::Place(const std::string& lineName) const {
    auto it = tableBets.find(lineName);
    return it == tableBets.end() ? nullptr : &it->second;
}

int MultiplayerSceneTable3D::DrawnChips(const std::string& lineName) const {
    const OnlineSicbo3DBetStruct* p = Place(lineName);
    return p ? p->Count() : 0;
}

table_core::ChipSet MultiplayerSceneTable3D::chipSet() const {
    return table_core::ChipSet{{chipLowValue, chipMidValue, chipHighValue, chip7777Value}, chipModels};
}

void MultiplayerSceneTable3D::OnLineClicked(Zarnix::Scripts::TableGUI*,
                                            const Zarnix::Scripts::OnButtonClickEventArg& lineObj) {
    if (!lineObj.virtualButtonObject) return;
    PlaceBetOnLine(lineObj.virtualButtonObject->name());
}

// Keeps one low-balance dialog up at a time. The flag is raised before the dialog opens and
// lowered when it goes, or at once when none could be shown; otherwise later warnings would be
// swallowed. The callback tests its object reference because the dialog may outlast the table.
void MultiplayerSceneTable3D::ShowLowBalanceDialog(const char* text) {
    if (nobalpopup) return;
    nobalpopup = true;
    engine::ObjectRef<MultiplayerSceneTable3D> self = this;
    if (!room_fx::ShowOneButtonDialog(
            text, [] {},
            [self] {
                if (self) self->nobalpopup = false;
            }))
        nobalpopup = false;
}

// Handles a click on one line, with a chip or in clear mode. The key is a line name from
// WinLoseAnimations, without the seat digit that the tableBets names carry. Each refusal returns
// before the seat or the server hears of a bet, so a refused click leaves the totals as they were.
void MultiplayerSceneTable3D::PlaceBetOnLine(const std::string& key) {
    const MultiplayerSceneManager3D* room = MultiplayerSceneManager3D::instance;
    const MultiplayerSceneOtherPlayerProfile3D* profile = MultiplayerSceneOtherPlayerProfile3D::instance;
    if (IsOpen(statisticsPanel) || (profile && profile->IsShown()) || (room && room->ExitPanelOpen)) return;
    if (key == "chips" || !WinLoseAnimations.contains(key)) return;
    const int64_t limit = GameVar::joinedUpperLimit;
    if (!canPlaceBets) {
        if (totalbetvalue < limit) table_fx::ShowToast(msg::kBetClosed, 2.0f, toastPanel);
        return;
    }
    MultiplayerScenePlayer3D* seat = LocalSeat();
    // ToggleClearMode sets -1, which lands here: the click takes the line's bet away instead of
    // adding one.
    if (selectedChipValue < 1) {
        table_fx::PlayClip("buttonclick");
        if (seat) seat->ON_SICBO_CLEAR_LOCAL(key);
        // The marks are rebuilt from the seat's bets as they stand after the call above.
        // Undo(true) only adds, so the old marks must go first or they would stay on the table.
        Undo(false);
        Undo(true);
        ZuRequest::SicBoClearBet clear;
        clear.bet_name = key;
        CoreWebSocket::Send(clear);
        return;
    }
    const int64_t chip = selectedChipValue;
    if (!TableLedger::Covers(chip) || (seat && seat->playerBalance < chip)) {
        table_fx::PlayClip("nocoin");
        ShowLowBalanceDialog(msg::kLowBalance);
        return;
    }
    // With a limit of 1000 and 950 already bet, a chip of 100 would make 1050, so a lower chip is
    // asked for. With 1000 already bet the next check reports the limit instead. A bet that lands
    // exactly on 1000 passes both.
    if (totalbetvalue < limit && totalbetvalue + chip > limit) {
        table_fx::ShowToast(msg::kLowerChip, 1.0f, toastPanel);
        return;
    }
    if (totalbetvalue + chip > limit) {
        table_fx::ShowToast(msg::kMaxBetLimit, 2.0f, toastPanel);
        return;
    }
    if (!seat) return;
    // The seat takes the stake through the table ledger (balance, table total, daily count).
    seat->ON_SICBO_BET_local(chip, key);
    ZuRequest::SicBoBet bet;
    bet.bet_name = key;
    bet.bet_value = chip;
    bet.chip_index = selectedChipIndex;
    CoreWebSocket::Send(bet);
    LocalPlayer::bettoserver += chip;
    if (LocalPlayer::balance < chips::kLowBalanceWarning && showlowcoinpop) {
        showlowcoinpop = false;
        ShowLowBalanceDialog(msg::kLowBalance);
    }
}

// Takes the undo marks down and asks the server to drop the bets; the chip piles are not touched
// here. SelectChip then replaces the -2 with the last picked chip's value, which also ends clear
// mode.
void MultiplayerSceneTable3D::ClearAll() {
    Undo(false);
    selectedChipValue = -2;
    ZuRequest::SicBoClearAllBet clearAll;
    CoreWebSocket::Send(clearAll);
    SelectChip(lastSelectedchip);
}

// Repeats the bets in betHistory. The sum is tested against funds and limit before the first bet
// is laid: with a limit of 1000, 400 on the table and a history of 300 and 400, the total would be
// 1100, so not even the 300 goes down.
void MultiplayerSceneTable3D::Rebet() {
    rebettotal = 0;
    for (const auto& [place, amount] : betHistory) rebettotal += amount;
    if (!TableLedger::Covers(rebettotal)) {
        ShowLowBalanceDialog(msg::kLowBalance);
        return;
    }
    const int64_t limit = GameVar::joinedUpperLimit;
    MultiplayerScenePlayer3D* seat = LocalSeat();
    if (totalbetvalue + rebettotal > limit) {
        table_fx::ShowToast(msg::kRebetLimit, 1.0f, toastPanel);
    } else if (canPlaceBets && seat) {
        for (const auto& [place, amount] : betHistory) {
            // Asked again for each place, because the bets laid earlier in this loop have already
            // lowered the balance.
            if (amount <= 0 || !TableLedger::Covers(amount) || amount > seat->playerBalance) continue;
            if (totalbetvalue > limit) {
                LocalPlayer::dailybettask1 += amount;  // counted even when the limit skips it
                continue;
            }
            // The place carries the seat digit; the server knows the bet key alone.
            const std::string key = place.substr(0, place.size() - 1);
            seat->ON_SICBO_BET_local(amount, key);
            ZuRequest::SicBoBet bet;
            bet.bet_name = key;
            bet.bet_value = amount;
            bet.chip_index = 0;
            CoreWebSocket::Send(bet);
            LocalPlayer::bettoserver += amount;
        }
    }
    if (LocalPlayer::balance < chips::kLowBalanceWarning && showlowcoinpop) {
        showlowcoinpop = false;
        ShowLowBalanceDialog(msg::kLowBalanceRebet);
    }
    SelectChip(lastSelectedchip);
}

// Empties the places and makes the lines clickable again. betHistory is left alone, so Rebet can
// still repeat it.
void MultiplayerSceneTable3D::ResetTable() {
    for (auto& [name, place] : tableBets) {
        place.Clear();
        engine::Destroy(place.BetDisplayBox.get());
        place.BetDisplayBox = {};
    }
    for (auto& [name, line] : WinLoseAnimations)
        if (line.lineButton) line.lineButton->Interactable(true);
    // The daily count and the reward counters read the table total, so both must come before it is
    // set to zero.
    LocalPlayer::dailybettask1 += totalbetvalue;
    reward_counters::OnMultiplayerBet(totalbetvalue, GameVar::joinedUpperLimit);
    totalbetvalue = 0;
    Undo(false);
    SelectChip(lastSelectedchip);
}

// Undo(true) lays a mark on each known place where the local seat has a bet; Undo(false) destroys
// the marks. No bet changes here. The closed-betting check guards only the laying, so marks can be
// taken down at any time.
void MultiplayerSceneTable3D::Undo(bool Activate) {
    if (!Activate) {
        for (auto& mark : UndoList) engine::Destroy(mark.get());
        UndoList.clear();
        return;
    }
    if (!canPlaceBets) {
        table_fx::ShowToast(msg::kBetClosed, 2.0f, toastPanel);
        return;
    }
    const MultiplayerScenePlayer3D* seat = LocalSeat();
    if (!undoMarkTemplate || !seat) return;
    for (const auto& [placeName, amount] : seat->betValue) {
        const OnlineSicbo3DBetStruct* place = Place(placeName);
        if (amount <= 0 || !place) continue;
        engine::GameObject* mark = engine::Instantiate(undoMarkTemplate, chipLayer);
        mark->SetActive(true);
        // The height grows with the pile: three drawn chips put the mark 3 * chipStep + 0.001
        // above linePosition, the small extra keeping it out of the plane of the top chip.
        mark->transform()->SetPosition(
            place->linePosition + glm::vec3(0.0f, chipStep * static_cast<float>(DrawnChips(placeName)) + 0.001f, 0.0f));
        mark->transform()->SetRotation(kLyingOnFelt);
        UndoList.emplace_back(mark);
    }
}

// Draws or empties one place. betValue chooses between the two and is the sum shown in the amount
// box; laid is the amount handed to the chip pile.
void MultiplayerSceneTable3D::SetLineBet(const std::string& lineName, int64_t betValue, int64_t laid, bool isLocal,
                                         bool addUniqueChip, bool animate, bool winStack) {
    OnlineSicbo3DBetStruct* place = MutablePlace(lineName);
    if (!place) return;
    if (betValue <= 0) {
        if (isLocal) {
            engine::Destroy(place->BetDisplayBox.get());
            place->BetDisplayBox = {};
        }
        ClearChips(lineName);
        // The emptied place is drawn again from the first seat that still has a bet on the line.
        // The inner call passes addUniqueChip as false, so it goes one level deep at most, even if
        // that seat's value is 0.
        if (addUniqueChip) {
            MultiplayerSceneManager3D* room = MultiplayerSceneManager3D::instance;
            for (MultiplayerScenePlayer3D* seat :
                 room ? room->roomPlayers : std::array<MultiplayerScenePlayer3D*, 4>{}) {
                if (!seat || !seat->HasBetOnLine(lineName)) continue;
                SetLineBet(lineName, seat->BetValue(lineName), seat->BetValue(lineName), false, false, false, false);
                break;
            }
        }
        return;
    }
    engine::GameObject* parent = winStack && winStackHolder ? winStackHolder : chipLayer;
    place->LayAmount(laid, chipSet(), parent, kPile);
    if (isLocal && IsBetPlace(lineName) && animate) {
        // The old box goes first, so the place does not collect several. Top() is read after
        // LayAmount so that the new box floats above the chips just laid.
        engine::Destroy(place->BetDisplayBox.get());
        place->BetDisplayBox = {};
        if (betDisplayBoxTemplate) {
            const glm::vec3 at = place->Top() + glm::vec3(0.0f, table_core::kAmountBoxLift, 0.0f);
            engine::GameObject* box = engine::Instantiate(betDisplayBoxTemplate, popUpLayer);
            box->name = lineName + "_bet";
            table_core::ShowAmountBox(box, at, betValue);
            place->BetDisplayBox = box;
            StartCoroutine(table_core::PlusPop(plusPopTemplate, popUpLayer, at, betValue, false));
        }
    }
}

glm::vec3 MultiplayerSceneTable3D::GetLinePosition(const std::string& lineName) const {
    const OnlineSicbo3DBetStruct* place = Place(lineName);
    if (!place) {
        GameVar::LogString("The key " + lineName + " was not in dictionary");
        return glm::vec3(0.0f);
    }
    return place->FlightSpot();
}

void MultiplayerSceneTable3D::ClearChips(const std::string& lineName) {
    if (OnlineSicbo3DBetStruct* place = MutablePlace(lineName)) place->Clear();
}

void MultiplayerSceneTable3D::SetBetHistory(const std::map<std::string, int64_t>& history) { betHistory = history; }

// The amount is ignored: the whole entry goes, and Rebet no longer repeats that line.
void MultiplayerSceneTable3D::RemoveFromBetHistory(const std::string& line, int64_t) { betHistory.erase(line); }

engine::Routine MultiplayerSceneTable3D::WinStackAnimRoutine() {
    table_fx::PlayClip("win_bet_sound");
    const engine::ObjectRef<engine::GameObject> holder = winStackHolder;
    // Tests its reference on each call, since the holder may be destroyed while the animation is
    // still running.
    const std::function<void()> emptyPile = [holder] {
        if (holder)
            for (engine::Transform* child : holder->transform()->children()) engine::Destroy(child->gameObject());
    };
    co_await table_core::PlayWinStack(winStackAnimator_, winStackHash_, emptyPile);
}

// Replaces the parameter chosen in Awake, so it has to be called after Awake and before
// WinStackAnimRoutine passes the parameter on.
void MultiplayerSceneTable3D::SetIPadWinStack() { winStackHash_ = table_core::WinStackParameter(true); }

}  // namespace sicbo
