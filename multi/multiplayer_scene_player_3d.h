#pragma once
// One seat of the multiplayer table (index 1 to 4; seat 1 is the local player's). It shows
// its player's name, level, balance, total bet and total win, keeps the player's bets of the
// round, applies other players' bets, clears and departures as the server reports them,
// applies the local player's own actions at once, settles its own bets by the rules, and
// animates chips between the seat, the bet places and the dealer's stack.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object.h"
#include "engine/routine.h"
#include "player/table_ledger.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace sicbo {

class MultiplayerScenePlayer3D : public engine::Behaviour {
public:
    static constexpr int ChipsStackLimit = 10;
    static constexpr float ChipBreadth = 0.002f;
    static constexpr const char* kBotTag = "<SICBO_BOT>";

    // ---- Scene references (the builder fills these) ----
    int index = 1;
    bool isLocalPlayer = false;
    engine::GameObject* playerChair = nullptr;
    engine::GameObject* playerChips = nullptr;
    engine::GameObject* playerWinFrame = nullptr;
    engine::GameObject* winBox = nullptr;
    engine::Text* winBoxText = nullptr;
    engine::GameObject* betBox = nullptr;
    engine::GameObject* Adminbox = nullptr;
    engine::GameObject* winBoxHighlight = nullptr;
    engine::GameObject* betBoxHighlight = nullptr;
    float betBoxBlinkDuration = 1.4f;
    engine::GameObject* chipsAnimationLayer = nullptr;
    engine::Image* playerImage = nullptr;
    engine::Image* progressImg = nullptr;
    engine::Text* playerNameText = nullptr;
    engine::Text* playerLevelText = nullptr;
    engine::Text* playerBalanceText = nullptr;
    engine::Text* playerTotalWinsText = nullptr;
    engine::Text* playerTotalBetsText = nullptr;

    // ---- State ----
    std::map<std::string, int64_t> betValue;  // place name (key + seat index) -> amount
    std::vector<std::string> winningBets, losingBets;
    std::vector<int64_t> winningBetsValue, losingBetsValue;
    std::vector<int32_t> winningBetsFactor;
    std::string playerName, playerToken, playerFBID;
    int64_t playerLevel = 0, playerBalance = 0, playerTotalWins = 0, playerTotalBets = 0;
    int32_t PlayerAvatarId = -1;
    bool isBot = false;
    // Level-up bonuses paid to the local player in the round now being settled, and all
    // paid since the player sat down: the client pays them, the server's figure for the seat
    // never holds them, so they stay on top of every figure it sends.
    std::vector<int64_t> roundLevelBonuses;
    int64_t visitLevelBonuses = 0;
    // The seat's balance as its own settlement left it, and the server's figure that replaced it.
    int64_t ownSettledBalance = 0;
    std::optional<int64_t> lastServerBalance;
    int serverBalanceUpdates = 0;  // server figures applied in this scene
    // The latest settlement of the seat's own bets: bet key -> stake x (factor + 1), and how
    // many settlements it has made (kept across round starts, for the scripted player).
    std::map<std::string, int64_t> lastCredits;
    int settlements = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // ---- Server messages (each acts only for this seat's token) ----
    void ON_SICBO_BET(const std::string& rawJson);
    void ON_SICBO_CLEAR(const std::string& rawJson);
    void ON_SICBO_CLEAR_ALL(const std::string& rawJson);
    void ON_PLAYER_LEFT(const std::string& rawJson);
    void ON_ROUND_STARTED(const std::string& rawJson);
    void ON_SICBO_CHAT(const std::string& rawJson);
    void onBalaceUpdate(const std::string& rawJson);

    // ---- The room session ----
    void refreshID();
    void SetBlockInfo(const std::string& name, const std::string& token, const std::string& fbid, int64_t level,
                      int64_t balance, int32_t AvatarId);
    void SetBlockBets(const std::vector<std::string>& tokens, const std::vector<std::string>& lines,
                      const std::vector<int64_t>& values);
    // The admin tag shows when this seat's player is the private room's admin (by server id).
    void SetAdminTag(const std::string& adminToken);
    void UpdateLevelProgress();
    void CalculateResultForDiceRoll(int32_t dice1, int32_t dice2, int32_t dice3);
    int GetLosingBetcount() const { return static_cast<int>(losingBets.size()); }
    engine::Routine LostChipsAnimation();
    engine::Routine WinChipsAnimation();
    engine::Routine BetBoxBlink(bool betBlink);
    // The roll sequence is over for this seat (or was cut short): a server balance that
    // arrived meanwhile applies now.
    void FinishSettlement();
    // The connection was lost during betting: the local player's open bets go back to the
    // balance, once; the bet map is emptied so no later settlement pays them again.
    int64_t CreditBackOpenBets();

    // ---- The table ----
    void ON_SICBO_BET_local(int64_t amount, const std::string& line);
    void ON_SICBO_CLEAR_LOCAL(const std::string& linename);
    int64_t BetValue(const std::string& line) const;
    bool HasBetOnLine(const std::string& line) const;
    engine::GameObject* GetBetUniqueChip(int64_t amount) const;
    // Sum of the non-negative amounts in the bet map.
    int64_t SumOfBets() const;
    bool occupied() const { return !playerToken.empty(); }
    bool settling() const { return settling_; }
    // The bot's figures for its profile panel.
    void GetBotData();
    std::string PlaceName(const std::string& key) const { return key + std::to_string(index); }

private:
    // The local player's money moves: the profile's balance and daily counters, the table's
    // total for the player and this seat's round total, together.
    TableLedger Ledger();
    int64_t tableTotalWithoutTable_ = 0;
    void PlaceChip(const std::string& key, int64_t amount);
    engine::Routine MoveChips(std::string from, std::string to, float speed, float maxSeconds, bool toWinStack);
    void RemoveAllChips();
    void LoadProfilePicture();
    engine::Routine LoadPictureLater(int32_t avatar);
    void OnLevelUp();
    bool TokenIsMine(const std::string& token) const;
    bool settling_ = false;
    std::optional<int64_t> pendingServerBalance_;
    int64_t roundWinSum_ = 0;
};

}  // namespace sicbo
