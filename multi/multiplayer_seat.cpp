// A seat of the multiplayer table: who sits there, the seat's bets of the round, what the
// server reports about them, and the seat's own settlement and chip animations.
#include <algorithm>
#include <cctype>

#include "common/json_record.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "multi/multiplayer_messages.h"
#include "multi/multiplayer_panels.h"
#include "multi/multiplayer_scene_manager_3d.h"
#include "multi/multiplayer_scene_player_3d.h"
#include "multi/multiplayer_scene_table_3d.h"
#include "multi/multiplayer_scene_ui_handler_3d.h"
#include "multi/multiplayer_scene_variables_3d.h"
#include "multi/server_message_check.h"
#include "net/server_response_handler.h"
#include "net/zu_response.h"
#include "player/csharp_extensions.h"
#include "player/daily_task_counters.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/reward_counters.h"
#include "player/table_ledger.h"
#include "rules/bet_key.h"
#include "rules/settlement.h"
#include "single/profile_picture.h"
#include "single/table_fx.h"
#include "table/chip_pile.h"

namespace sicbo {
namespace {

// The table and the room are looked up afresh at each use instead of being kept in a field, and
// callers test the result, so a seat keeps its figures even when one of them does not exist.
MultiplayerSceneTable3D* Table() { return MultiplayerSceneTable3D::instance; }
MultiplayerSceneManager3D* Room() { return MultiplayerSceneManager3D::instance; }

// The pointer to member lets one helper read whichever speed field the caller names. Without a
// variables object in the scene the caller's fallback applies, so a flight still gets a usable
// speed.
float Speed(float MultiplayerSceneVariables3D::*field, float fallback) {
    const MultiplayerSceneVariables3D* v = MultiplayerSceneVariables3D::instance;
    return v ? v->*field : fallback;
}

using message_check::Kind;
using message_check::Read;

// Accepts null and skips the call when the state already matches, which matters because Update
// runs this for the bet and win boxes each frame.
void SetActive(engine::GameObject* go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

// A bet key, or nothing for a text that names none.
std::optional<rules::BetKey> KeyOf(const std::string& line) { return rules::ParseBetKey(line); }

}  // namespace

// The seat enters itself in the room's list. Seats count from 1 and the list from 0, so seat 3
// takes slot 2, and an index outside 1 to 4 is not registered.
void MultiplayerScenePlayer3D::Awake() {
    if (MultiplayerSceneManager3D* room = Room(); room && index >= 1 && index <= 4)
        room->roomPlayers[static_cast<size_t>(index - 1)] = this;
}

// The slot is emptied only if it still points at this seat, so another seat that has taken the
// slot since then stays registered.
void MultiplayerScenePlayer3D::OnDestroy() {
    if (MultiplayerSceneManager3D* room = Room();
        room && index >= 1 && index <= 4 && room->roomPlayers[static_cast<size_t>(index - 1)] == this)
        room->roomPlayers[static_cast<size_t>(index - 1)] = nullptr;
}

void MultiplayerScenePlayer3D::Start() {
    // Repeats the registration from Awake for the case where the room's instance was not yet set
    // at that time.
    if (MultiplayerSceneManager3D* room = Room(); room && index >= 1 && index <= 4)
        room->roomPlayers[static_cast<size_t>(index - 1)] = this;
    isBot = false;
    // The local seat starts from the profile's balance. Other seats show nothing until
    // SetBlockInfo brings their figures.
    playerBalance = isLocalPlayer ? static_cast<int64_t>(LocalPlayer::balance) : 0;
    playerLevel = playerTotalWins = playerTotalBets = 0;
    PlayerAvatarId = -1;
    playerName.clear();
    playerToken.clear();
    betValue.clear();
    using H = MultiplayerScenePlayer3D;
    // Each seat subscribes to the same messages, so the handlers that carry a token compare it
    // with playerToken and ignore messages for other seats. ROUND_STARTED has no such test and
    // resets whichever seat receives it.
    ServerResponseHandler::SubscribeResponse("SICBO_BET", OnServerResponse::Bind(this, &H::ON_SICBO_BET));
    ServerResponseHandler::SubscribeResponse("SICBO_CLEAR", OnServerResponse::Bind(this, &H::ON_SICBO_CLEAR));
    ServerResponseHandler::SubscribeResponse("SICBO_CLEAR_ALL", OnServerResponse::Bind(this, &H::ON_SICBO_CLEAR_ALL));
    ServerResponseHandler::SubscribeResponse("PLAYER_LEFT", OnServerResponse::Bind(this, &H::ON_PLAYER_LEFT));
    ServerResponseHandler::SubscribeResponse("ROUND_STARTED", OnServerResponse::Bind(this, &H::ON_ROUND_STARTED));
    ServerResponseHandler::SubscribeResponse("SICBO_CHAT", OnServerResponse::Bind(this, &H::ON_SICBO_CHAT));
    ServerResponseHandler::SubscribeResponse("ROUND_BALANCE", OnServerResponse::Bind(this, &H::onBalaceUpdate));
    // Seats of other players stay hidden until SetBlockInfo activates them.
    if (!isLocalPlayer) gameObject()->SetActive(false);
}

void MultiplayerScenePlayer3D::Update() {
    // The progress bar shows the local profile's progress whichever seat owns the image, capped at
    // a full bar.
    if (progressImg) progressImg->fillAmount = std::min(1.0f, static_cast<float>(LocalPlayer::levelProgres));
    // An empty token is the mark of a free seat, and its labels are blanked instead of showing
    // zeros.
    const bool free = playerToken.empty();
    if (playerNameText) playerNameText->text = free ? "" : playerName;
    if (playerLevelText) playerLevelText->text = free ? "" : std::to_string(playerLevel);
    if (playerBalanceText) playerBalanceText->text = free ? "" : "$" + CSharpExtensions::ToKMBT(playerBalance);
    if (playerTotalWinsText) playerTotalWinsText->text = free ? "" : "$" + CSharpExtensions::ToKMBT(playerTotalWins);
    if (playerTotalBetsText) playerTotalBetsText->text = free ? "" : "$" + CSharpExtensions::ToKMBT(playerTotalBets);
    if (!isLocalPlayer) {
        // The table's ShowBetBox decides between the two boxes, so they do not show together: bets
        // while it is true, winnings once WinChipsAnimation sets it to false. A box with a zero
        // total stays hidden.
        const MultiplayerSceneTable3D* table = Table();
        const bool showBets = table && table->ShowBetBox;
        SetActive(betBox, showBets && playerTotalBets > 0);
        SetActive(winBox, !showBets && playerTotalWins > 0);
    }
}

// Stakes and refunds of the local player go through this ledger, which holds a pointer to
// playerTotalBets. That is why the local paths change playerBalance themselves but leave
// playerTotalBets alone, while the paths for other seats change both. Without a table a member of
// the seat takes the place of the table's total.
TableLedger MultiplayerScenePlayer3D::Ledger() {
    // The table's total for the player and the seat's round total move with the profile.
    MultiplayerSceneTable3D* table = Table();
    return TableLedger(table ? table->totalbetvalue : tableTotalWithoutTable_, &playerTotalBets);
}

// The test for an empty token keeps a free seat from claiming a message whose token is empty as
// well.
bool MultiplayerScenePlayer3D::TokenIsMine(const std::string& token) const {
    return !playerToken.empty() && token == playerToken;
}

int64_t MultiplayerScenePlayer3D::SumOfBets() const {
    int64_t sum = 0;
    for (const auto& [place, amount] : betValue)
        if (amount > 0) sum += amount;
    return sum;
}

// Looks up with find so that asking about a place does not create an entry. The text must already
// be in PlaceName form, because that is how the bets are stored.
int64_t MultiplayerScenePlayer3D::BetValue(const std::string& line) const {
    auto it = betValue.find(line);
    return it == betValue.end() ? 0 : it->second;
}

bool MultiplayerScenePlayer3D::HasBetOnLine(const std::string& line) const { return BetValue(line) > 0; }

engine::GameObject* MultiplayerScenePlayer3D::GetBetUniqueChip(int64_t amount) const {
    // Every seat's chips show their values: the model of the largest chip the amount covers.
    const MultiplayerSceneTable3D* table = Table();
    return table ? table->chipSet().ModelOf(amount) : nullptr;
}

// ---------------------------------------------------------------- seating

void MultiplayerScenePlayer3D::refreshID() { playerFBID.clear(); }

// The first loop resets the places this seat has bets on, the second clears the chips of each bet
// key, including places missing from betValue. The map itself is left as it is, so callers empty
// it afterwards; emptying it first would leave the first loop nothing to do.
void MultiplayerScenePlayer3D::RemoveAllChips() {
    if (MultiplayerSceneTable3D* table = Table())
        for (const auto& [place, amount] : betValue) table->SetLineBet(place, 0, 0, isLocalPlayer, false, false, false);
    if (MultiplayerSceneTable3D* table = Table())
        for (std::string_view key : rules::kBetKeys) table->ClearChips(PlaceName(std::string(key)));
}

// Seats a player: chips and bets of a previous occupant go first, then the name is prepared for
// display and the identity stored. Bets the player already has on the table follow through
// SetBlockBets.
void MultiplayerScenePlayer3D::SetBlockInfo(const std::string& name, const std::string& token, const std::string& fbid,
                                            int64_t level, int64_t balance, int32_t AvatarId) {
    gameObject()->SetActive(true);
    SetActive(playerChair, false);
    SetActive(playerChips, true);
    RemoveAllChips();
    betValue.clear();
    std::string shown = name;
    // A name containing kBotTag marks a bot. The rest of the name is used as an index: a rest of
    // "3" shows validBotNames[3], or "Bot 3" if the list is shorter than that.
    const size_t tag = shown.find(kBotTag);
    isBot = tag != std::string::npos;
    if (isBot) {
        std::string number = shown;
        number.erase(tag, std::string(kBotTag).size());
        const MultiplayerSceneUIHandler3D* ui = MultiplayerSceneUIHandler3D::instance;
        size_t n = 0;
        bool numeric = !number.empty() &&
                       std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); });
        // At most five digits reach stoi, so the value is no more than 99999 and cannot overflow
        // an int.
        if (numeric && number.size() < 6) n = static_cast<size_t>(std::stoi(number));
        if (ui && numeric && n < ui->validBotNames.size()) {
            shown = ui->validBotNames[n];
        } else {
            shown = "Bot " + number;
        }
        if (!shown.empty()) shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
    }
    // Shortens generated guest names, so "Guest1234" becomes "G1234". Each replacement makes the
    // text four characters shorter, so the loop ends.
    for (size_t at; (at = shown.find("Guest")) != std::string::npos;) shown.replace(at, 5, "G");
    playerToken = token;
    playerFBID = fbid;
    playerName = shown;
    playerLevel = level;
    playerBalance = std::max<int64_t>(0, balance);
    PlayerAvatarId = AvatarId;
    // Comes last because the picture is chosen from isBot, PlayerAvatarId and playerFBID, which
    // must already describe the new player.
    LoadProfilePicture();
}

// Restores bets from three parallel lists, using the shortest length so that no list is read past
// its end. The total starts from zero, but the places are added to what betValue holds, so the map
// should have been emptied first, as SetBlockInfo does. Two entries of 100 and 50 on one place
// give 150 there, and the second SetLineBet call gets 150 as the sum and 50 as the step.
void MultiplayerScenePlayer3D::SetBlockBets(const std::vector<std::string>& tokens,
                                            const std::vector<std::string>& lines, const std::vector<int64_t>& values) {
    playerTotalBets = 0;
    const size_t n = std::min({tokens.size(), lines.size(), values.size()});
    for (size_t i = 0; i < n; ++i) {
        if (tokens[i] != playerToken || values[i] <= 0 || !KeyOf(lines[i])) continue;
        playerTotalBets += values[i];
        const std::string place = PlaceName(lines[i]);
        betValue[place] += values[i];
        if (MultiplayerSceneTable3D* table = Table())
            table->SetLineBet(place, betValue[place], values[i], isLocalPlayer, false, true, false);
    }
}

// Without the test for an empty token, a free seat would show the tag whenever the admin token is
// empty.
void MultiplayerScenePlayer3D::SetAdminTag(const std::string& adminToken) {
    SetActive(Adminbox, !playerToken.empty() && playerToken == adminToken);
}

// ---------------------------------------------------------------- server messages

void MultiplayerScenePlayer3D::ON_SICBO_BET(const std::string& rawJson) {
    auto bet = Read<ZuResponse::SicBoBet>(rawJson, "SICBO_BET",
                                          {{"TOKEN", Kind::Text}, {"LINE", Kind::Text}, {"AMOUNT", Kind::Integer}});
    // The local player's own bet is skipped here because ON_SICBO_BET_local does that booking;
    // handling both would charge the stake twice.
    if (!bet || !TokenIsMine(bet->TOKEN) || bet->TOKEN == LocalPlayer::serverID) return;
    // A bet is dropped whole if it is not positive, exceeds the balance known for the seat or
    // names no bet key, so playerBalance cannot go below zero here.
    if (bet->AMOUNT <= 0 || bet->AMOUNT > playerBalance || !KeyOf(bet->LINE)) return;
    playerBalance -= bet->AMOUNT;
    playerTotalBets += bet->AMOUNT;
    // A hidden seat books the bet without sound, chip or coroutine, so its figures are still right
    // when it is settled.
    if (gameObject()->activeInHierarchy()) {
        table_fx::PlayClip("betsound");
        PlaceChip(bet->LINE, bet->AMOUNT);
    } else {
        betValue[PlaceName(bet->LINE)] += bet->AMOUNT;
    }
}

void MultiplayerScenePlayer3D::ON_SICBO_BET_local(int64_t amount, const std::string& line) {
    if (amount <= 0 || amount > playerBalance || !KeyOf(line)) return;
    // The ledger can refuse the stake, so it is asked before the seat changes anything; a refusal
    // leaves balance, bets and chips untouched.
    if (!Ledger().TakeStake(amount)) return;
    playerBalance -= amount;
    LocalPlayer::betfromserver += amount;
    table_fx::PlayClip("betsound");
    PlaceChip(line, amount);
}

// Books the bet first and then shows it, so the amount counts even without a table or a chip
// model. Both callers have already checked the amount and taken it from the balance.
void MultiplayerScenePlayer3D::PlaceChip(const std::string& key, int64_t amount) {
    const std::string place = PlaceName(key);
    betValue[place] += amount;
    MultiplayerSceneTable3D* table = Table();
    if (!table) return;
    engine::GameObject* look = GetBetUniqueChip(amount);
    if (look) {
        engine::ObjectRef<engine::GameObject> flying = engine::Instantiate(look, chipsAnimationLayer);
        flying->SetActive(true);
        // The flight runs beside the booking: the line's total below is updated at once and does
        // not wait for the chip to land.
        StartCoroutine(table_core::FlyChip(
            flying, table->GetLinePosition("player" + std::to_string(index)), table->GetLinePosition(place),
            Speed(&MultiplayerSceneVariables3D::bettingAnimationSpeed, 3.0f), true, 4.0f));
    }
    table->SetLineBet(place, betValue[place], amount, isLocalPlayer, false, true, false);
}

// Takes back the local player's bet on one place. The entry in betValue is not zeroed here,
// because MoveChips reads the amount from it to choose the chip and then sets it to zero itself.
void MultiplayerScenePlayer3D::ON_SICBO_CLEAR_LOCAL(const std::string& linename) {
    const std::string place = PlaceName(linename);
    const int64_t amount = BetValue(place);
    if (amount < 1) return;
    playerBalance += amount;
    // The profile gets back what it gave (rather than copying the seat's figure over it).
    Ledger().GiveBack(amount);
    if (MultiplayerSceneTable3D* table = Table()) table->RemoveFromBetHistory(place, amount);
    table_fx::PlayClip("betsound");
    StartCoroutine(MoveChips(place, "player" + std::to_string(index), 4.0f, 10.0f, false));
    if (MultiplayerSceneTable3D* table = Table()) {
        table->Undo(false);
        table->Undo(true);
    }
}

void MultiplayerScenePlayer3D::ON_SICBO_CLEAR(const std::string& rawJson) {
    auto clear = Read<ZuResponse::SicBoClearBet>(rawJson, "SICBO_CLEAR", {{"TOKEN", Kind::Text}, {"LINE", Kind::Text}});
    // As with bets, the local player's own clear is left to ON_SICBO_CLEAR_LOCAL; refunding it
    // here too would pay it twice.
    if (!clear || !TokenIsMine(clear->TOKEN) || clear->TOKEN == LocalPlayer::serverID) return;
    const std::string place = PlaceName(clear->LINE);
    const int64_t amount = BetValue(place);
    if (amount < 1) return;
    // Exactly reverses ON_SICBO_BET: the balance rises and the round total falls by the same
    // amount.
    playerBalance += amount;
    playerTotalBets -= amount;
    table_fx::PlayClip("betsound");
    StartCoroutine(MoveChips(place, "player" + std::to_string(index), 4.0f, 10.0f, false));
}

void MultiplayerScenePlayer3D::ON_SICBO_CLEAR_ALL(const std::string& rawJson) {
    auto clear = Read<ZuResponse::SicBoClearBet>(rawJson, "SICBO_CLEAR_ALL", {{"TOKEN", Kind::Text}});
    // Unlike the handler for a single line, this one also acts for the local seat, whose refund
    // goes through the ledger while other seats adjust playerTotalBets directly.
    if (!clear || !TokenIsMine(clear->TOKEN)) return;
    MultiplayerSceneTable3D* table = Table();
    bool any = false;
    for (auto& [place, amount] : betValue) {
        if (amount <= 0) continue;
        any = true;
        playerBalance += amount;
        if (isLocalPlayer) {
            Ledger().GiveBack(amount);
            if (table) table->RemoveFromBetHistory(place, amount);
        } else {
            playerTotalBets -= amount;
        }
        // MoveChips takes the place by value, so the text survives the clearing of the map below.
        // It also sets a bet place to zero without erasing the entry, which leaves the iteration
        // of this loop valid.
        StartCoroutine(MoveChips(place, "chips", 4.0f, 8.0f, false));
    }
    if (any) table_fx::PlayClip("dealer chip collect");
    betValue.clear();
    if (isLocalPlayer && table) table->Undo(false);
}

void MultiplayerScenePlayer3D::ON_PLAYER_LEFT(const std::string& rawJson) {
    auto left = Read<ZuResponse::PlayerLeft>(rawJson, "PLAYER_LEFT", {{"TOKEN", Kind::Text}});
    if (!left || !TokenIsMine(left->TOKEN)) return;
    // Chips go before the bets are cleared, since RemoveAllChips reads the places from betValue.
    RemoveAllChips();
    betValue.clear();
    playerLevel = playerBalance = playerTotalWins = playerTotalBets = 0;
    playerName.clear();
    playerToken.clear();
    // The room removes the player by playerFBID, so that field is emptied after this call.
    if (MultiplayerSceneManager3D* room = Room()) room->RemovePlayerFromList(playerFBID);
    playerFBID.clear();
    SetActive(playerChair, true);
    SetActive(playerChips, false);
    if (playerImage) {
        playerImage->sprite = nullptr;
        playerImage->color = engine::Color::clear();
    }
    // Compares the token from the message, because playerToken has already been emptied above.
    if (left->TOKEN == LocalPlayer::serverID) {
        if (MultiplayerSceneManager3D* room = Room()) room->PlayerRemovedFromServer();
    }
    if (!isLocalPlayer) gameObject()->SetActive(false);
}

void MultiplayerScenePlayer3D::onBalaceUpdate(const std::string& rawJson) {
    auto balance =
        Read<ZuResponse::RoundBalance>(rawJson, "ROUND_BALANCE", {{"TOKEN", Kind::Text}, {"BALANCE", Kind::Integer}});
    if (!balance || !TokenIsMine(balance->TOKEN)) return;
    if (settling_) {
        // The seat is still paying its own winnings: the server's figure replaces the result
        // once that is done, so the winnings are not added on top of it.
        pendingServerBalance_ = balance->BALANCE;
        return;
    }
    // A figure arriving outside a settlement takes the same path as a delayed one, so bonuses, the
    // log and the profile are treated alike.
    pendingServerBalance_ = balance->BALANCE;
    FinishSettlement();
}

// Ends the settlement and applies a waiting server figure, if there is one. With a server figure
// of 1200 and bonuses of 50 the seat ends at 1250; if its own result was also 1250 nothing is
// logged. The waiting figure is reset when read, so it is applied once.
void MultiplayerScenePlayer3D::FinishSettlement() {
    settling_ = false;
    if (!pendingServerBalance_) return;
    const int64_t server = std::max<int64_t>(0, *pendingServerBalance_);
    pendingServerBalance_.reset();
    // Keeps the seat's own result before the server's figure overwrites it below.
    ownSettledBalance = playerBalance;
    const int64_t bonus = visitLevelBonuses;
    if (server + bonus != playerBalance)
        engine::LogWarning("seat " + std::to_string(index) + " (" + playerToken + "): own settlement " +
                           std::to_string(playerBalance - bonus) + ", server " + std::to_string(server) +
                           "; the server's figure stands");
    lastServerBalance = server;
    ++serverBalanceUpdates;
    // The level-up bonuses are the client's own payments on top of what the server counts.
    playerBalance = server + bonus;
    // The profile is set to the same amount, so that the local seat and the profile do not drift
    // apart.
    if (isLocalPlayer) LocalPlayer::balance = playerBalance;
}

void MultiplayerScenePlayer3D::ON_ROUND_STARTED(const std::string&) {
    // A server figure still waiting from the old round is applied before the new round begins,
    // otherwise it would be held over into the next settlement.
    if (pendingServerBalance_) FinishSettlement();
    settling_ = false;
    // The round's totals are handed on before they are zeroed below. Without a room the seat
    // stores its own total, with seat 1 in slot 0.
    if (MultiplayerSceneManager3D* room = Room())
        room->TakeRoundTotals();
    else if (index >= 1 && index <= 4)
        GameVar::GEtMaxBet[static_cast<size_t>(index - 1)] = playerTotalBets;
    playerTotalWins = playerTotalBets = 0;
    betValue.clear();
    winningBets.clear();
    losingBets.clear();
    winningBetsValue.clear();
    losingBetsValue.clear();
    winningBetsFactor.clear();
    // The list covers one round, whereas visitLevelBonuses is kept, because FinishSettlement must
    // add the bonuses to later server figures too.
    roundLevelBonuses.clear();
}

void MultiplayerScenePlayer3D::ON_SICBO_CHAT(const std::string& rawJson) {
    auto chat = Read<ZuResponse::SicBoChat>(rawJson, "SICBO_CHAT", {{"TOKEN", Kind::Text}, {"MSGID", Kind::Integer}});
    if (!chat || !TokenIsMine(chat->TOKEN)) return;
    GameVar::LogString("on chat receive " + std::to_string(chat->MSGID));
    if (PlayerChat* c = PlayerChat::Instance) c->OnMsgrecieve(chat->MSGID, index);
}

// Refunds the bets still open and returns the sum. The sum is taken before the map is emptied, so
// a second call finds nothing and returns 0.
int64_t MultiplayerScenePlayer3D::CreditBackOpenBets() {
    const int64_t sum = SumOfBets();
    if (sum <= 0) return 0;
    playerBalance += sum;
    if (isLocalPlayer)
        Ledger().GiveBack(sum);
    else
        playerTotalBets -= sum;
    RemoveAllChips();
    betValue.clear();
    return sum;
}

// ---------------------------------------------------------------- settlement

void MultiplayerScenePlayer3D::UpdateLevelProgress() {
    // Progress is earned by the local player alone, once for each place with a bet, and the size
    // of the bet there decides the chip class.
    if (!isLocalPlayer) return;
    const MultiplayerSceneTable3D* table = Table();
    for (const auto& [place, amount] : betValue) {
        if (amount <= 0) continue;
        // The limits are inclusive: with a chipMidValue of 100, a bet of 100 is class 1 and one of
        // 101 is at least class 2. Amounts above chip7777Value stay at class 4, as does any amount
        // when there is no table.
        int32_t chipClass = 4;
        if (table) {
            if (amount <= table->chipMidValue)
                chipClass = 1;
            else if (amount <= table->chipHighValue)
                chipClass = 2;
            else if (amount <= table->chip7777Value)
                chipClass = 3;
        }
        LocalPlayer::AppendProgress(chipClass, [this] { OnLevelUp(); });
    }
}

void MultiplayerScenePlayer3D::OnLevelUp() {
    const int64_t level = LocalPlayer::level;
    // The bonus is based on a random number drawn with the level as its bound; at level 1 or below
    // no draw is made and 1 is used.
    const int64_t r = level > 1 ? engine::Random::Range64(1, level) : 1;
    const int64_t bonus = chips::LevelUpBonus(r);
    roundLevelBonuses.push_back(bonus);
    // The bonus must be counted here as well as in the balance. FinishSettlement replaces the
    // balance with the server's figure plus this sum, so a bonus missing from it would vanish at
    // the next update.
    visitLevelBonuses += bonus;
    playerBalance += bonus;
    TableLedger::PayBonus(bonus);
    if (!LocalPlayer::activetask1) LocalPlayer::dailybetunlocktask4 = true;
    table_fx::ShowMessageDialog("Congratulations!\nNew Level unlocked.\n Level up Bonus $" +
                                CSharpExtensions::ToKMB(bonus) + "\nLevel " + std::to_string(level));
}

// Works out which bets won and lost but moves no money; WinChipsAnimation pays later from the
// lists filled here.
void MultiplayerScenePlayer3D::CalculateResultForDiceRoll(int32_t dice1, int32_t dice2, int32_t dice3) {
    if (!occupied()) return;
    // From here until FinishSettlement or the next round, an arriving ROUND_BALANCE is held back.
    settling_ = true;
    playerTotalWins = 0;
    roundWinSum_ = 0;
    winningBets.clear();
    losingBets.clear();
    winningBetsValue.clear();
    losingBetsValue.clear();
    winningBetsFactor.clear();
    // The rules expect stakes by bet index while the seat stores them by place name, so each known
    // key is translated and looked up. Places without a bet keep a stake of zero.
    rules::Stakes stakes{};
    for (std::string_view key : rules::kBetKeys) {
        const int64_t amount = BetValue(PlaceName(std::string(key)));
        if (amount > 0) stakes[rules::Index(*rules::ParseBetKey(key))] = amount;
    }
    auto result = rules::EvaluateRoll(rules::Dice{dice1, dice2, dice3}, stakes);
    if (!result) {
        GameVar::LogString("seat " + std::to_string(index) + ": the dice do not make a roll; nothing settled");
        return;
    }
    // The three winning lists stay parallel: entry i of each describes the same bet, which the
    // payout loops rely on.
    for (size_t i = 0; i < result->winningBets.size(); ++i) {
        winningBets.push_back(PlaceName(std::string(rules::KeyName(result->winningBets[i]))));
        winningBetsValue.push_back(result->winningBetsValue[i]);
        winningBetsFactor.push_back(result->winningBetsFactor[i]);
    }
    for (size_t i = 0; i < result->losingBets.size(); ++i) {
        losingBets.push_back(PlaceName(std::string(rules::KeyName(result->losingBets[i]))));
        losingBetsValue.push_back(result->losingBetsValue[i]);
    }
    lastCredits.clear();
    for (size_t i = 0; i < result->winningBets.size(); ++i)
        lastCredits[std::string(rules::KeyName(result->winningBets[i]))] += result->winningBetsValue[i];
    ++settlements;
    // The bets are saved now because the chip animations later zero or overwrite the entries of
    // betValue.
    if (isLocalPlayer)
        if (MultiplayerSceneTable3D* table = Table()) table->SetBetHistory(betValue);
}

// Starts a flight to the stack for each lost place and ends without waiting for them, so the
// flights may still be running when this routine is done.
engine::Routine MultiplayerScenePlayer3D::LostChipsAnimation() {
    if (!occupied()) co_return;
    const float speed = Speed(&MultiplayerSceneVariables3D::loseAnimationSpeed, 2.0f);
    for (const std::string& place : losingBets) StartCoroutine(MoveChips(place, "stack", speed, 10.0f, false));
}

// Plays the payout in order: chips appear on the winning places, the credits are booked and fly to
// the seat, the local player sees the net gain, and at the end a waiting server balance is
// applied. An unoccupied seat also reaches FinishSettlement, so no figure stays held back.
engine::Routine MultiplayerScenePlayer3D::WinChipsAnimation() {
    if (!occupied()) {
        co_await engine::WaitForSeconds{1.0f};
        FinishSettlement();
        co_return;
    }
    co_await engine::WaitForSeconds{isLocalPlayer ? 0.0f : 0.8f};
    MultiplayerSceneTable3D* table = Table();
    MultiplayerSceneUIHandler3D* ui = MultiplayerSceneUIHandler3D::instance;
    const float speed = Speed(&MultiplayerSceneVariables3D::winAnimationSpeed, 2.0f);
    const bool shown = gameObject()->activeInHierarchy();
    // This block is display only. A hidden seat skips it but still books its winnings in the next
    // one.
    if (shown && !winningBets.empty()) {
        for (size_t i = 0; i < winningBets.size(); ++i) {
            table_fx::PlayClip("dealer chip collect sound");
            if (!isLocalPlayer) SetActive(playerWinFrame, true);
            if (table) {
                engine::GameObject* look = GetBetUniqueChip(winningBetsValue[i]);
                if (look) {
                    engine::ObjectRef<engine::GameObject> chip = engine::Instantiate(look, chipsAnimationLayer);
                    chip->SetActive(true);
                    StartCoroutine(table_core::FlyChip(chip, table->GetLinePosition("stack"),
                                                       table->GetLinePosition(winningBets[i]), speed, true, 10.0f));
                }
                table->SetLineBet(winningBets[i], winningBetsValue[i], winningBetsValue[i], false, false, false, false);
                if (isLocalPlayer && ui)
                    ui->ShowProfitPopAt("$" + CSharpExtensions::ToKMBT(winningBetsValue[i]),
                                        table->GetLinePosition(winningBets[i]));
            }
        }
        co_await engine::WaitForSeconds{1.0f};
    }
    if (!winningBets.empty()) {
        // Switches the other seats from their bet box to their win box, as Update reads this flag.
        if (table) table->ShowBetBox = false;
        engine::Coroutine last;
        // Payment stops once settling_ is false, which means the settlement has been closed and a
        // server figure may already stand in the balance.
        for (size_t i = 0; i < winningBets.size() && settling_; ++i) {
            const int64_t paid = winningBetsValue[i];
            playerTotalWins += paid;
            playerBalance += paid;
            if (isLocalPlayer) {
                TableLedger::PayCredit(paid);
                daily_tasks::NoteWinningSpot(winningBets[i]);
                roundWinSum_ += paid;
            }
            // MoveChips reads its amount from betValue, so the credit has to replace the stake
            // there before the flight starts.
            betValue[winningBets[i]] = paid;
            last = StartCoroutine(
                MoveChips(winningBets[i], "player" + std::to_string(index), speed, 10.0f, isLocalPlayer));
        }
        // The flights start together at the same speed, so waiting for the last one stands for the
        // whole group. The handle is empty if nothing was paid.
        if (last) co_await last;
        if (!isLocalPlayer && winBoxText) winBoxText->text = "$" + CSharpExtensions::ToKMBT(playerTotalWins);
    }
    if (isLocalPlayer && ui && ui->NetGainText) {
        // The credits are compared with the whole round's stakes: 100 staked and 250 credited give
        // 150, while a credit of 40 gives -60. The minus sign is written before the dollar sign,
        // so the amount is formatted without its sign.
        const int64_t net = playerTotalWins - playerTotalBets;
        ui->NetGainText->text =
            std::string("Net Gain : ") + (net < 0 ? "-" : "") + "$" + CSharpExtensions::ToKMBT(net < 0 ? -net : net);
        ui->NetGainText->color = net >= 0 ? engine::Color::Bytes(80, 220, 100) : engine::Color::Bytes(230, 70, 60);
        if (ui->netGain) ui->netGain->SetActive(true);
        if (net > 0 && LocalPlayer::sounds) {
            LocalPlayer::speechtxt = multi_messages::kYouWin;
            table_fx::StartDealerVoice();
            co_await engine::WaitForSeconds{0.5f};
        }
    }
    if (isLocalPlayer) {
        reward_counters::OnMultiplayerWin(playerTotalWins);
        if (GameVar::isBackfromTournment) LocalPlayer::tournmentwin += playerTotalWins;
        if (playerTotalWins > 0 && table) {
            co_await engine::WaitForSeconds{0.5f};
            co_await StartCoroutine(table->WinStackAnimRoutine());
            StartCoroutine(BetBoxBlink(false));
        }
    } else {
        SetActive(playerWinFrame, false);
    }
    // Comes after the winnings are booked, so a server figure that arrived meanwhile replaces the
    // result instead of being increased by it.
    FinishSettlement();
}

engine::Routine MultiplayerScenePlayer3D::BetBoxBlink(bool betBlink) {
    engine::ObjectRef<engine::GameObject> light = betBlink ? betBoxHighlight : winBoxHighlight;
    if (!light) co_return;
    // Twelve toggles, each followed by a seventh of betBoxBlinkDuration: a duration of 0.7 gives
    // 0.1 seconds per step and 1.2 seconds in all. The reference is tested again after each wait
    // because the light may be destroyed in between.
    for (int i = 0; i < 12 && light; ++i) {
        light->SetActive(!light->activeSelf());
        co_await engine::WaitForSeconds{betBoxBlinkDuration / 7.0f};
    }
    if (light) light->SetActive(false);
}

// ---------------------------------------------------------------- chip moves

engine::Routine MultiplayerScenePlayer3D::MoveChips(std::string from, std::string to, float speed, float maxSeconds,
                                                    bool toWinStack) {
    MultiplayerSceneTable3D* table = Table();
    if (!table) co_return;
    // The amount is read before the entry is zeroed, since it is needed for the chip model and for
    // the total at the destination.
    const int64_t amount = BetValue(from);
    betValue[from] = 0;
    const bool fromIsMine = from != "stack" && from != "chips" && from.find("player") == std::string::npos;
    // Writing the zero above creates an entry for sources such as "stack", "chips" or a player
    // position. It is erased again so that those names do not remain among the seat's bets.
    if (!fromIsMine) betValue.erase(from);
    const glm::vec3 start = table->GetLinePosition(from);
    engine::GameObject* look = GetBetUniqueChip(amount);
    table->SetLineBet(from, 0, 0, isLocalPlayer, true, false, false);
    if (look) {
        engine::ObjectRef<engine::GameObject> chip = engine::Instantiate(look, chipsAnimationLayer);
        chip->SetActive(true);
        co_await table_core::FlyChip(chip, start, table->GetLinePosition(to), speed, true, maxSeconds);
    }
    // The table is fetched again because it may have gone during the flight. The destination
    // receives the amount after the chip has landed.
    if (MultiplayerSceneTable3D* t = Table()) t->SetLineBet(to, amount, amount, false, false, false, toWinStack);
}

// ---------------------------------------------------------------- pictures and panels

void MultiplayerScenePlayer3D::LoadProfilePicture() {
    // A bot gets -1, which LoadPictureLater turns into a cleared picture. Only the id -2 leads on
    // to the social picture below.
    if (isBot) PlayerAvatarId = -1;
    if (PlayerAvatarId != -2) {
        StartCoroutine(LoadPictureLater(PlayerAvatarId));
        return;
    }
    if (playerFBID.empty() || playerFBID == "0") {
        if (playerImage) {
            playerImage->sprite = nullptr;
            playerImage->color = engine::Color::clear();
        }
        return;
    }
    // The picture arrives through a callback that may run after the seat is gone, so it holds a
    // reference it can test instead of using this directly.
    engine::ObjectRef<MultiplayerScenePlayer3D> self = this;
    FetchSocialProfilePicture(playerFBID, [self](std::shared_ptr<engine::Sprite> sprite) {
        if (!self || !self->playerImage) return;
        self->playerImage->sprite = sprite;
        self->playerImage->color = sprite ? engine::Color::white() : engine::Color::clear();
    });
}

engine::Routine MultiplayerScenePlayer3D::LoadPictureLater(int32_t avatar) {
    co_await engine::WaitForSeconds{1.5f};
    // The image is tested after the wait, since it may have disappeared meanwhile. A negative id,
    // one beyond the list or an empty list entry ends in a cleared picture.
    if (!playerImage) co_return;
    const MultiplayerSceneUIHandler3D* ui = MultiplayerSceneUIHandler3D::instance;
    if (avatar >= 0 && ui && static_cast<size_t>(avatar) < ui->AvatarSprites.size() &&
        ui->AvatarSprites[static_cast<size_t>(avatar)]) {
        playerImage->sprite = ui->AvatarSprites[static_cast<size_t>(avatar)];
        playerImage->color = engine::Color::white();
    } else {
        playerImage->sprite = nullptr;
        playerImage->color = engine::Color::clear();
    }
}

// Copies the seat's present name, balance and level into the profile panel as text; later changes
// to the seat do not reach the panel until this is called again.
void MultiplayerScenePlayer3D::GetBotData() {
    MultiplayerSceneOtherPlayerProfile3D* profile = MultiplayerSceneOtherPlayerProfile3D::instance;
    if (!profile) return;
    profile->BotStats.botname = playerName;
    profile->BotStats.botBalance = std::to_string(playerBalance);
    profile->BotStats.botLevel = std::to_string(playerLevel);
}

}  // namespace sicbo
