// The roll history with hot and cold numbers, the chat bubbles and a seated player's profile.
#include "multi/multiplayer_panels.h"

#include <array>

#include "common/json_record.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "multi/multiplayer_messages.h"
#include "multi/multiplayer_scene_manager_3d.h"
#include "multi/multiplayer_scene_player_3d.h"
#include "multi/multiplayer_scene_ui_handler_3d.h"
#include "multi/server_message_check.h"
#include "net/core_web_socket.h"
#include "net/server_response_handler.h"
#include "net/zu_request.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "single/table_fx.h"

namespace sicbo {
namespace {

void Write(engine::Text* t, const std::string& text) {
    if (t) t->text = text;
}

// A static inside the function is built on first use, so SetOtherPlayerFetcher works whatever the
// order of static initialisation. Until one is set it is empty and PlayerBoxClick skips the fetch.
OtherPlayerFetcher& Fetcher() {
    static OtherPlayerFetcher fetcher;
    return fetcher;
}

// A decimal integer text in short form; the text itself when it is not one.
std::string ShortAmount(const std::string& text) {
    // stoll stops at the first character that is not part of the number, so the length used must
    // equal the text's: "12abc" uses 2 of 5 and comes back unchanged. Text with no number, or one
    // beyond 64 bits, throws and also comes back as it is.
    try {
        size_t used = 0;
        const long long v = std::stoll(text, &used);
        if (used == text.size()) return CSharpExtensions::ToTrillion(v);
    } catch (...) {
    }
    return text;
}

// The proof marks' colours on the panel's dark bar.
const engine::Color kVerifiedGreen = engine::Color::Bytes(90, 210, 120);
const engine::Color kFailedRed = engine::Color::Bytes(235, 80, 70);

// Which connection to the game server this is (it moves on with each new link).
int LinkGeneration() { return CoreWebSocket::instance ? CoreWebSocket::instance->connectionGeneration() : 0; }

// Display and Back use it to keep the click silent under the loading screen; with no room manager
// the answer is false and the click plays.
bool LoadingUp() {
    const MultiplayerSceneManager3D* room = MultiplayerSceneManager3D::instance;
    return room && room->LoadingScreenUp();
}

}  // namespace

void SetOtherPlayerFetcher(OtherPlayerFetcher fetcher) { Fetcher() = std::move(fetcher); }

// ---------------------------------------------------------------- history

void HistoryPanel3D::Awake() {
    Instance = this;
    HotAndColdNo = {1, 2, 3, 4, 5, 6};
}

void HistoryPanel3D::Start() {
    using H = HistoryPanel3D;
    ServerResponseHandler::SubscribeResponse("ROUND_STARTED", OnServerResponse::Bind(this, &H::OnRoundStarted));
    ServerResponseHandler::SubscribeResponse("DICE_ROLLED", OnServerResponse::Bind(this, &H::OnDiceRolled));
}

void HistoryPanel3D::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// Keeps the pledge until the roll, together with the connection it came over; OnDiceRolled needs
// both to tell a missed start from a wrong one.
void HistoryPanel3D::OnRoundStarted(const std::string& rawJson) {
    pledge_ = ReadPledge(rawJson);
    pledgeConnection_ = LinkGeneration();
}

// Judges the roll against the pledge held and leaves the result in checked_ for
// DuplicateHistoryObject. Say a pledge for round 7 is held when round 9 rolls: if the connection
// number has changed, it is dropped and MarkOfRound gets none; if not, MarkOfRound gets the
// mismatched pledge. A message that does not read leaves pledge and result as they were.
void HistoryPanel3D::OnDiceRolled(const std::string& rawJson) {
    auto rolled = ReadDiceRolled(rawJson);
    if (!rolled) return;
    std::optional<RoundPledge> pledge = std::move(pledge_);
    // A moved-from optional still counts as filled, so it is reset by hand; otherwise the next
    // roll could be judged against a spent pledge.
    pledge_.reset();
    // A pledge of another round that came before the link was lost belongs to a round whose
    // roll never arrived: this round's start was missed, not misstated.
    if (pledge && pledge->roundId != rolled->ROUND_ID && pledgeConnection_ != LinkGeneration()) pledge.reset();
    checked_ = CheckedRoll{{rolled->DICE1, rolled->DICE2, rolled->DICE3}, MarkOfRound(pledge, *rolled)};
}

// Counts a roll and adds its entry. The entry can wear a mark only if OnDiceRolled ran first with
// the same dice in the same order: 1, 2, 3 does not match 3, 2, 1.
void HistoryPanel3D::DuplicateHistoryObject(int32_t dice1, int32_t dice2, int32_t dice3) {
    CountRoll(dice1, dice2, dice3);
    GameVar::LogString("history dice no ::" + std::to_string(dice1) + std::to_string(dice2) + std::to_string(dice3) +
                       " array length 6");
    // The entry of the latest roll wears its check; any other roll shows none.
    const std::array<int32_t, 3> dice{dice1, dice2, dice3};
    const ProofMark mark = checked_ && checked_->dice == dice ? checked_->mark : ProofMark::None;
    // One check serves one call: left in place, a later roll with equal dice would wear it too.
    checked_.reset();
    if (engine::GameObject* entry = NewEntry()) {
        const MultiplayerSceneUIHandler3D* ui = MultiplayerSceneUIHandler3D::instance;
        FillEntry(
            entry, dice1, dice2, dice3,
            [ui](int32_t face) { return ui ? ui->FaceSprite(face) : std::shared_ptr<engine::Sprite>{}; }, ":");
        ShowMark(entry, mark);
        history.emplace_back(entry);
    }
    CountEntry();
    PutEntriesOnTop();
}

// Writes the mark into the entry's "Proof" child, and hides that child for None or when it has no
// Text. An entry without the child is left alone.
void HistoryPanel3D::ShowMark(engine::GameObject* entry, ProofMark mark) {
    engine::Transform* t = entry->transform()->Find("Proof");
    if (!t) return;
    auto* label = t->gameObject()->GetComponent<engine::Text>();
    t->gameObject()->SetActive(mark != ProofMark::None && label);
    if (!label) return;
    if (mark == ProofMark::Verified) {
        label->text = multi_messages::kProofVerified;
        label->color = kVerifiedGreen;
    } else if (mark == ProofMark::Failed) {
        label->text = multi_messages::kProofFailed;
        label->color = kFailedRed;
    }
}

// Works back from what the entry displays: the child must be active and its text equal to one of
// the two mark constants.
ProofMark HistoryPanel3D::MarkShown(const engine::GameObject* entry) {
    engine::Transform* t = entry ? entry->transform()->Find("Proof") : nullptr;
    if (!t || !t->gameObject()->activeSelf()) return ProofMark::None;
    const auto* label = t->gameObject()->GetComponent<engine::Text>();
    if (!label) return ProofMark::None;
    if (label->text == multi_messages::kProofVerified) return ProofMark::Verified;
    if (label->text == multi_messages::kProofFailed) return ProofMark::Failed;
    return ProofMark::None;
}

std::vector<ProofMark> HistoryPanel3D::marks() const {
    std::vector<ProofMark> out;
    for (const engine::GameObject* entry : entries()) out.push_back(MarkShown(entry));
    return out;
}

void HistoryPanel3D::Display() {
    if (!LoadingUp()) table_fx::PlayClip("buttonclick");
    ShowPanel(true, histroyArrowOpenBtn, histroyArrowCloseBtn);
}

void HistoryPanel3D::Back() {
    if (!LoadingUp()) table_fx::PlayClip("buttonclick");
    ShowPanel(false, histroyArrowOpenBtn, histroyArrowCloseBtn);
}

bool HistoryPanel3D::IsShown() const { return Panel()->activeInHierarchy(); }

// ---------------------------------------------------------------- chat

void PlayerChat::Awake() { Instance = this; }

void PlayerChat::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void PlayerChat::OnchatButtonClick() {
    if (chatbox) chatbox->SetActive(!chatbox->activeSelf());
}

void PlayerChat::OnChatMsgClick(int32_t MsgId) {
    if (chatbox) chatbox->SetActive(false);
    // The player's own phrase goes to bubble 1; OnMsgrecieve drops the id when it is out of range.
    OnMsgrecieve(MsgId, 1);
}

// Seats run from 1 to 4 and phrase ids from 0 to ChatMsg.size() - 1; anything else is ignored
// before it can index an array.
void PlayerChat::OnMsgrecieve(int32_t MsgId, int32_t playerindex) {
    if (playerindex < 1 || playerindex > 4 || MsgId < 0 || MsgId >= static_cast<int32_t>(ChatMsg.size())) return;
    StartCoroutine(ShowFor(playerindex, ChatMsg[static_cast<size_t>(MsgId)]));
}

std::string PlayerChat::Shown(int32_t playerindex) const {
    if (playerindex < 1 || playerindex > 4) return "";
    engine::GameObject* bubble = playerchatbox[static_cast<size_t>(playerindex - 1)];
    if (!bubble || !bubble->activeInHierarchy()) return "";
    auto* text = bubble->GetComponentInChildren<engine::Text>(true);
    return text ? text->text : "";
}

engine::Routine PlayerChat::ShowFor(int32_t seat, std::string text) {
    const size_t i = static_cast<size_t>(seat - 1);
    engine::ObjectRef<engine::GameObject> bubble = playerchatbox[i];
    if (!bubble) co_return;
    // Each phrase takes the next number of its seat. With A shown at 0 s and B at 1 s, A wakes at
    // 2 s, finds B's number and leaves the bubble up; B hides it at 3 s.
    const int mine = ++generation_[i];
    if (auto* t = bubble->GetComponentInChildren<engine::Text>(true)) t->text = text;
    bubble->SetActive(true);
    co_await engine::WaitForSeconds{2.0f};
    // A later phrase in the same bubble keeps it up for its own 2 s.
    if (bubble && generation_[i] == mine) bubble->SetActive(false);
}

// ---------------------------------------------------------------- profile

void MultiplayerSceneOtherPlayerProfile3D::Awake() { instance = this; }

void MultiplayerSceneOtherPlayerProfile3D::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void MultiplayerSceneOtherPlayerProfile3D::Start() {
    ServerResponseHandler::SubscribeResponse(
        "Bot_Stats", OnServerResponse::Bind(this, &MultiplayerSceneOtherPlayerProfile3D::botStat));
    if (OtherPlayerBox) OtherPlayerBox->SetActive(false);
}

bool MultiplayerSceneOtherPlayerProfile3D::IsShown() const {
    return OtherPlayerBox && OtherPlayerBox->activeInHierarchy();
}

// Opens the box for an occupied seat in two steps: placeholders at once, then the real figures. A
// bot's come from BotStats straight away and again when the "Bot_Stats" answer reaches botStat;
// another player's come from the fetcher's record, which fills name, balance and level and leaves
// the other labels as placeholders.
void MultiplayerSceneOtherPlayerProfile3D::PlayerBoxClick(int index) {
    MultiplayerSceneManager3D* room = MultiplayerSceneManager3D::instance;
    if (!room || index < 1 || index > 4) return;
    MultiplayerScenePlayer3D* seat = room->roomPlayers[static_cast<size_t>(index - 1)];
    if (!seat || !seat->occupied()) return;
    if (OtherPlayerBox) OtherPlayerBox->SetActive(true);
    // Overwritten first so that the figures of the player shown before are not seen while the
    // answer is on its way.
    Write(OtherPlayerName, "----");
    Write(OtherPlayerBalance, "$---");
    Write(OtherPlayerlevel, "Level : --");
    Write(OtherPlayerrank, "Rank : --");
    if (OtherplayerImage) {
        OtherplayerImage->sprite = nullptr;
        OtherplayerImage->color = engine::Color::clear();
    }
    for (engine::Text* t : {TournmentPlayedNo, MultiplayerPlayedNo, RoundsPlayedNo, RewardsCompleted, BadgesEarned})
        Write(t, ": --");
    for (engine::Text* t : {TotalBets, TotalWins}) Write(t, ":$ --");
    Write(WinRate, ": --%");
    shownToken = seat->playerToken;
    Avatarindex = seat->PlayerAvatarId;
    GameVar::LogString("other player profile of " + std::to_string(index) + " : " + shownToken);
    // Seat 1 does not get the remove button, and no seat does in a room that is not private.
    if (RemovePlayer) RemovePlayer->SetActive(room->isPrivateRoom && index != 1);
    if (seat->isBot) {
        seat->GetBotData();
        Write(OtherPlayerName, BotStats.botname);
        Write(OtherPlayerBalance, "$" + ShortAmount(BotStats.botBalance));
        Write(OtherPlayerlevel, "Level :" + BotStats.botLevel);
        ZuRequest::DynamicRequest request;
        request.type = "Bot_Stats";
        CoreWebSocket::Send(request);
    } else if (Fetcher()) {
        engine::ObjectRef<MultiplayerSceneOtherPlayerProfile3D> self = this;
        // A copy for the callback: shownToken may change or be cleared before the answer comes,
        // and that difference is how a late answer is recognised and dropped.
        const std::string token = shownToken;
        Fetcher()(token, [self, token](const std::string& recordJson) {
            if (!self || self->shownToken != token) return;
            auto j = json::Parse(recordJson);
            if (!j || !j->is_object()) return;
            Write(self->OtherPlayerName, j->value("user_name", std::string("----")));
            Write(self->OtherPlayerBalance, "$" + CSharpExtensions::ToTrillion(j->value("balance", int64_t{0})));
            Write(self->OtherPlayerlevel, "Level : " + std::to_string(j->value("level", int64_t{0})));
        });
    }
}

// The message is laid over the BotStats already held; one that fails to read leaves the labels as
// they are. Amounts are held as text, hence ShortAmount, which passes anything but a whole number
// through unchanged.
void MultiplayerSceneOtherPlayerProfile3D::botStat(const std::string& rawJson) {
    GameVar::LogString("Bot stats" + rawJson);
    if (!json::FromJsonOverwrite(rawJson, BotStats)) return;
    Write(OtherPlayerName, BotStats.botname);
    Write(OtherPlayerBalance, "$" + ShortAmount(BotStats.botBalance));
    Write(OtherPlayerlevel, "Level :" + BotStats.botLevel);
    Write(OtherPlayerrank, "Rank :" + BotStats.rank);
    Write(TournmentPlayedNo, ":" + BotStats.tournamentplayed);
    Write(MultiplayerPlayedNo, ":" + BotStats.multiplayerplayed);
    Write(RoundsPlayedNo, ":" + BotStats.totalroundsplayed);
    Write(TotalBets, ":$" + ShortAmount(BotStats.totalbets));
    Write(TotalWins, ":$" + ShortAmount(BotStats.totalwins));
    Write(WinRate, ":" + BotStats.winrate + "%");
    Write(RewardsCompleted, ":" + BotStats.rewardcompleted);
    Write(BadgesEarned, ":" + BotStats.badgesearned);
}

void MultiplayerSceneOtherPlayerProfile3D::OtherPlayerProfileHide() {
    if (OtherPlayerBox) OtherPlayerBox->SetActive(false);
    // With the token cleared, the answer to an earlier fetch no longer matches and cannot write
    // into the closed box.
    shownToken.clear();
}

// The kick comes before the hide because hiding clears shownToken. With no room or no token the
// box still closes.
void MultiplayerSceneOtherPlayerProfile3D::KickShownPlayer() {
    if (MultiplayerSceneManager3D* room = MultiplayerSceneManager3D::instance; room && !shownToken.empty())
        room->KickPlayerFromRoom(shownToken);
    OtherPlayerProfileHide();
}

// Goes through OtherPlayerProfileHide so that the token is cleared as well as the box hidden.
void ProfilePanelLayer::OnBackKey() {
    if (MultiplayerSceneOtherPlayerProfile3D* p = MultiplayerSceneOtherPlayerProfile3D::instance)
        p->OtherPlayerProfileHide();
}

}  // namespace sicbo
