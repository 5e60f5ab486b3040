#pragma once
// The multiplayer scene's panels: the roll history with hot and cold numbers
// (HistoryPanel3D), the canned chat phrases in speech bubbles over the seats (PlayerChat),
// and the profile of a seated player (MultiplayerSceneOtherPlayerProfile3D).
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"
#include "multi/round_proof.h"
#include "net/zu_response.h"
#include "table/roll_history.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace sicbo {

// Each entry also carries the round's proof mark (child "Proof"): the panel checks every round
// itself from its "ROUND_STARTED" and "DICE_ROLLED" (multi/round_proof.h).
class HistoryPanel3D : public engine::Behaviour, public table_core::RollHistory {
public:
    static inline HistoryPanel3D* Instance = nullptr;

    // The entries, hot and cold numbers and the panel: table_core::RollHistory.
    engine::GameObject* histroyArrowOpenBtn = nullptr;
    engine::GameObject* histroyArrowCloseBtn = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void DuplicateHistoryObject(int32_t dice1, int32_t dice2, int32_t dice3);
    void Display();
    void Back();
    bool IsShown() const;

    // The mark an entry shows (None for an entry without the "Proof" child).
    static ProofMark MarkShown(const engine::GameObject* entry);
    // The marks of the entries in the list, newest first.
    std::vector<ProofMark> marks() const;

protected:
    engine::GameObject* HistoryObject() const override { return gameObject(); }

private:
    void OnRoundStarted(const std::string& rawJson);
    void OnDiceRolled(const std::string& rawJson);
    static void ShowMark(engine::GameObject* entry, ProofMark mark);

    std::optional<RoundPledge> pledge_;  // of the round under way, until its roll
    int pledgeConnection_ = 0;           // the link's generation the pledge came on
    struct CheckedRoll {
        std::array<int32_t, 3> dice{};
        ProofMark mark = ProofMark::None;
    };
    std::optional<CheckedRoll> checked_;  // the latest roll, until its entry is written
};

class PlayerChat : public engine::Behaviour {
public:
    static inline PlayerChat* Instance = nullptr;
    static constexpr std::array<const char*, 12> ChatMsg{"Hi !!!",
                                                         "One for all \nand all for one",
                                                         "it\u2019s your day",
                                                         "I Won !!! I Won!!!",
                                                         "Follow me if you \nwant to win",
                                                         "Keep your fingers \ncrossed",
                                                         "Best of luck \nto ALL",
                                                         "Play With Heart",
                                                         "Play with your \nbrain",
                                                         "Believe in yourself!",
                                                         "WOW",
                                                         "DING DING"};

    std::array<engine::GameObject*, 4> playerchatbox{};  // one bubble per seat (a Text below it)
    engine::GameObject* chatbox = nullptr;               // the phrase picker

    void Awake() override;
    void OnDestroy() override;
    void OnchatButtonClick();
    void OnChatMsgClick(int32_t MsgId);
    void OnMsgrecieve(int32_t MsgId, int32_t playerindex);
    // The phrase a seat's bubble shows now ("" when hidden).
    std::string Shown(int32_t playerindex) const;

private:
    engine::Routine ShowFor(int32_t seat, std::string text);
    std::array<int, 4> generation_{};
};

class MultiplayerSceneOtherPlayerProfile3D : public engine::Behaviour {
public:
    static inline MultiplayerSceneOtherPlayerProfile3D* instance = nullptr;

    ZuResponse::BotStatistics BotStats;
    engine::GameObject* OtherPlayerBox = nullptr;
    engine::Text *OtherPlayerName = nullptr, *OtherPlayerBalance = nullptr, *OtherPlayerlevel = nullptr,
                 *OtherPlayerrank = nullptr, *TournmentPlayedNo = nullptr, *MultiplayerPlayedNo = nullptr,
                 *RoundsPlayedNo = nullptr, *TotalBets = nullptr, *TotalWins = nullptr, *WinRate = nullptr,
                 *RewardsCompleted = nullptr, *BadgesEarned = nullptr;
    engine::Image* OtherplayerImage = nullptr;
    engine::GameObject* RemovePlayer = nullptr;
    int32_t Avatarindex = -1;
    std::string shownToken;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void PlayerBoxClick(int index);
    void OtherPlayerProfileHide();
    void botStat(const std::string& rawJson);
    void KickShownPlayer();
    bool IsShown() const;
};

// The profile panel is a modal layer: while it is open nothing behind it takes a touch, and
// the back key closes it.
class ProfilePanelLayer : public engine::Modal {
public:
    void OnBackKey() override;
};

// Another player's figures from the web API, for the profile panel; without one the panel
// keeps its placeholders. The web API client registers itself here.
using OtherPlayerFetcher =
    std::function<void(const std::string& serverId, std::function<void(const std::string& recordJson)>)>;
void SetOtherPlayerFetcher(OtherPlayerFetcher fetcher);

}  // namespace sicbo
