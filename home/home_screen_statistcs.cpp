/*
 * Fills the player's profile page from LocalPlayer and GameVar, and runs the editor that changes
 * the name and avatar. The play figures live as JSON text in LocalPlayer::playerstats, so the
 * methods here parse that record, change fields and write it back. The editor works on a draft:
 * clicks on the grid change AvatarIndex and the preview, and LocalPlayer changes once
 * SaveEditChanges accepts the name. Picture downloads and web calls answer later, so their
 * callbacks hold an ObjectRef, and the picture ones also compare a request number.
 */
#include "home/home_screen_statistcs.h"

#include <algorithm>
#include <cctype>

#include "common/json_record.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "home/home_scene_ui_handler.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/player_name.h"
#include "player/records.h"
#include "shell/general_fx.h"
#include "single/profile_picture.h"
#include "webapi/core_web_api.h"
#include "webapi/records.h"

namespace sicbo {
namespace {

constexpr const char* kNeedSocialLogin = "To use this feature you need to login with Facebook.";

void SetText(engine::Text* label, const std::string& text) {
    if (label) label->text = text;
}

std::string Dollars(int64_t amount) { return "$" + CSharpExtensions::ToKMBT(amount); }

PlayerStatistics ReadStatistics() {
    PlayerStatistics s;
    if (!LocalPlayer::playerstats.empty()) json::FromJsonOverwrite(LocalPlayer::playerstats, s);
    return s;
}

// Clears the sprite and the colour's alpha; ShowSprite sets the colour back to white, without
// which a later picture would stay invisible.
void Transparent(engine::Image* image) {
    if (!image) return;
    image->sprite = nullptr;
    image->color = engine::Color(0, 0, 0, 0);
}

void SendSession() {
    if (auto* api = CoreWebAPI::instance) api->StartCoroutine(api->UpdateUserSession());
}

}  // namespace

namespace statistics {

// Cut towards zero: 300 bet and 200 won give 20000 / 300 = 66. The product is taken in 128 bits
// because totalWin x 100 leaves the 64-bit range once totalWin passes about 9.2 x 10^16. The guard
// also keeps a zero bet out of the division.
int64_t WinRate(int64_t totalBet, int64_t totalWin) {
    if (totalBet <= 0 || totalWin <= 0) return 0;
    return static_cast<int64_t>(static_cast<__int128>(totalWin) * 100 / totalBet);
}

// Each threshold is tested by itself, so the array needs no order: with thresholds 1, 5 and 10,
// level 5 gives 2.
int32_t UnlockedTables(int64_t level) {
    return static_cast<int32_t>(std::count_if(GameVar::TableLockArray.begin(), GameVar::TableLockArray.end(),
                                              [level](int32_t unlock) { return level >= unlock; }));
}

int32_t UnlockedTournaments(int64_t balance) {
    int32_t n = 0;
    for (int64_t entry : {int64_t{10000}, int64_t{10000000}, int64_t{1000000000}})
        if (balance >= entry) ++n;
    return n;
}

}  // namespace statistics

void HomeScreenStatistcs::Awake() {
    instance = this;
    // The hook captures nothing and looks instance up on each call, so it follows whichever screen
    // is current and does nothing when there is none.
    HomeSceneUIHandler::hooks.RecomputeWinRate = [] {
        if (instance) instance->setWinRate();
    };
}

void HomeScreenStatistcs::OnDestroy() {
    // A newer screen may have taken over instance and the hook; the old one must then leave both
    // alone.
    if (instance != this) return;
    instance = nullptr;
    HomeSceneUIHandler::hooks.RecomputeWinRate = nullptr;
}

void HomeScreenStatistcs::Start() { DisplayStatistics(); }

void HomeScreenStatistcs::Display() {
    HomePanel::Display();
    hiding_ = false;
    if (EditBox) EditBox->SetActive(false);
    if (auto* api = CoreWebAPI::instance) {
        engine::ObjectRef<HomeScreenStatistcs> self = this;
        // The label is filled in the callback because rank() reads GameVar::PlayerData; the
        // ObjectRef covers a screen destroyed before the answer.
        api->StartCoroutine(api->OtherUserData(LocalPlayer::serverID, [self] {
            if (self) self->rank();
        }));
    }
    DisplayStatistics();
    SetText(PlayerLevel, std::to_string(LocalPlayer::level.value()));
    SetText(Playername, LocalPlayer::name);
    AvatarIndex = LocalPlayer::avatarindex;
    LoadProfilePicture();
}

void HomeScreenStatistcs::Hide() {
    if (hiding_) return;
    StartCoroutine(HideRoutine());
}

// isActive goes false before the wait and is read again after it: if it was set during the upload,
// the final hide is skipped. Until then hiding_ turns further Hide calls away.
engine::Routine HomeScreenStatistcs::HideRoutine() {
    hiding_ = true;
    isActive = false;
    PlayFx("close_button_sound");
    // The screen closes once the session upload has finished, whatever its answer.
    if (auto* api = CoreWebAPI::instance) co_await api->UpdateUserSession();
    hiding_ = false;
    if (!isActive) HomePanel::Hide();
}

void HomeScreenStatistcs::OnButtonclick(const std::string& btnname) {
    PlayFx("buttonclick");
    std::string name = btnname;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    GameVar::LogString("pressed " + name);
    if (name == "back") Hide();
}

void HomeScreenStatistcs::onTaskbuttonClick() {
    if (OpenDailyTasks) OpenDailyTasks();
}

// Both counts are derived again from the current level and balance, then stored in the record
// beside the fields carried over from the parse.
void HomeScreenStatistcs::GetUnlockTablesNo() {
    PlayerStatistics s = ReadStatistics();
    s.uMultiplayer = statistics::UnlockedTables(LocalPlayer::level.value());
    s.UTournment = statistics::UnlockedTournaments(LocalPlayer::balance);
    LocalPlayer::playerstats = json::ToJson(s);
}

// Also reached through the RecomputeWinRate hook, so it parses the record afresh. The call needs
// statistics:: because plain WinRate is the label inside this class.
void HomeScreenStatistcs::setWinRate() {
    PlayerStatistics s = ReadStatistics();
    s.Winrate = std::to_string(statistics::WinRate(s.TBetAmt, s.TwinAmt));
    LocalPlayer::playerstats = json::ToJson(s);
    SetText(WinRate, s.Winrate + "%");
}

// The unlock counts are written to the record first, since the copy read next supplies TableMP and
// TableSP. setWinRate then makes its own pass over the record, and the session upload starts after
// both have stored their results.
void HomeScreenStatistcs::DisplayStatistics() {
    GetUnlockTablesNo();
    const PlayerStatistics s = ReadStatistics();
    SetText(TaskCompleteText, GameVar::taskcompleteNo);
    SetText(RewardsCompleteNotext, std::to_string(s.RewardNo));
    SetText(TotalRoundsNo, CSharpExtensions::ToKMBT(s.TRoundNo));
    SetText(TableMP, std::to_string(s.uMultiplayer));
    SetText(TableSP, std::to_string(s.UTournment));
    SetText(MaxBetNo, Dollars(s.MaxBetNo));
    SetText(MaxWinNo, Dollars(s.MaxWinNo));
    SetText(TotalWIns, Dollars(s.TwinAmt));
    SetText(TotalBets, Dollars(s.TBetAmt));
    SetText(PlayerBalance, Dollars(LocalPlayer::balance));
    SetText(TournmentBalance, Dollars(LocalPlayer::tournmentwin));
    setWinRate();
    SendSession();
}

void HomeScreenStatistcs::rank() {
    auto header = json::FromJson<webapi::OtherPlayerHeader>(GameVar::PlayerData.dump());
    if (header) SetText(playerrank, header->message);
}

void HomeScreenStatistcs::ShowSprite(engine::Image* image, std::shared_ptr<engine::Sprite> sprite) {
    if (!image) return;
    image->sprite = std::move(sprite);
    image->color = engine::Color::white();
}

void HomeScreenStatistcs::LoadProfilePicture() {
    if (playerlevelprogress)
        playerlevelprogress->fillAmount = std::min(LocalPlayer::levelProgres.value() / 100.0f, 1.0f);
    // The number moves on even when no download follows, so a built-in avatar also makes a social
    // picture still on its way go unused. Both LoadProfilePicture overloads share the counter.
    const int request = ++pictureRequest_;
    // -2 stands for the social picture and -1 for none. A -2 without a login fails this test and
    // the next, and ends up transparent.
    if (static_cast<bool>(LocalPlayer::isLoggedIn) && LocalPlayer::avatarindex == -2) {
        engine::ObjectRef<HomeScreenStatistcs> self = this;
        FetchSocialProfilePicture(LocalPlayer::facebookID, [self, request](std::shared_ptr<engine::Sprite> sprite) {
            // A failed download leaves the picture as it was.
            if (self && sprite && self->pictureRequest_ == request) self->ShowSprite(self->playerimage, sprite);
        });
    } else if (LocalPlayer::avatarindex >= 0) {
        const auto i = static_cast<size_t>(LocalPlayer::avatarindex);
        ShowSprite(playerimage, i < AvtarSprite.size() ? AvtarSprite[i] : nullptr);
    } else {
        Transparent(playerimage);
    }
}

void HomeScreenStatistcs::LoadProfilePicture(const std::string& fbID) {
    if (fbID.empty() || fbID == "0") return Transparent(previewImage);
    const int request = ++pictureRequest_;
    engine::ObjectRef<HomeScreenStatistcs> self = this;
    FetchSocialProfilePicture(fbID, [self, request](std::shared_ptr<engine::Sprite> sprite) {
        if (!self || !sprite || self->pictureRequest_ != request) return;
        self->ShowSprite(self->previewImage, sprite);
        SetText(self->PlayernameEditbox, LocalPlayer::name);
        if (self->NameInput) self->NameInput->SetTextWithoutNotify(LocalPlayer::name);
    });
}

void HomeScreenStatistcs::MoveSelector(int cell) {
    if (!ImageSelector || !ImageGridParent) return;
    engine::Transform* target = ImageGridParent->transform()->GetChild(cell);
    if (!target) return;
    ImageSelector->SetActive(true);
    ImageSelector->transform()->SetParent(target, false);
    ImageSelector->rectTransform()->anchoredPosition = {0.0f, 0.0f};
    ImageSelector->transform()->SetAsFirstSibling();
}

void HomeScreenStatistcs::onEditBoxDIsplay() {
    if (!EditBox || !ImageGridParent) return;
    EditBox->SetActive(true);
    const int cells = ImageGridParent->transform()->childCount();
    // The listeners are added once; adding them at each opening would run onAvatarClick several
    // times for one click.
    if (!gridBound_) {
        gridBound_ = true;
        engine::ObjectRef<HomeScreenStatistcs> self = this;
        for (int i = 0; i < cells; ++i) {
            auto* button = ImageGridParent->transform()->GetChild(i)->gameObject()->GetComponent<engine::Button>();
            if (button)
                button->onClick.Subscribe([self, i] {
                    if (self) self->onAvatarClick(i);
                });
        }
    }
    // The draft starts from the saved choice. The last two cells are special: with 10 cells, -2
    // selects cell 9, -1 selects cell 8, and a built-in avatar's index is its cell number.
    AvatarIndex = LocalPlayer::avatarindex;
    int cell = AvatarIndex;
    if (AvatarIndex == -2) {
        cell = cells - 1;
        LoadProfilePicture(LocalPlayer::facebookID);
    } else if (AvatarIndex == -1) {
        cell = cells - 2;
        Transparent(previewImage);
    } else {
        const auto i = static_cast<size_t>(AvatarIndex);
        ShowSprite(previewImage, i < AvtarSprite.size() ? AvtarSprite[i] : nullptr);
    }
    MoveSelector(cell);
    SetText(PlayernameEditbox, LocalPlayer::name);
    if (PlayernameEditbox) PlayernameEditbox->gameObject()->SetActive(true);
    if (NameInput) {
        NameInput->SetTextWithoutNotify(LocalPlayer::name);
        NameInput->gameObject()->SetActive(false);
    }
    GameVar::LogString("at editbox display end");
}

// Reverses the mapping of onEditBoxDIsplay: with 10 cells, cell 9 gives -2, cell 8 gives -1 and
// cell 3 gives 3. LocalPlayer is left untouched.
void HomeScreenStatistcs::onAvatarClick(int Sibligindex) {
    PlayFx("buttonclick");
    if (!ImageGridParent) return;
    const int cells = ImageGridParent->transform()->childCount();
    if (Sibligindex < 0 || Sibligindex >= cells) return;
    if (ImageSelector) ImageSelector->SetActive(true);
    if (Sibligindex == cells - 1) {
        if (!static_cast<bool>(LocalPlayer::isLoggedIn)) {
            // The previous choice stays; the selector stays where it was.
            FacbookLoginInStats(Sibligindex);
            return;
        }
        LoadProfilePicture(LocalPlayer::facebookID);
        AvatarIndex = -2;
    } else if (Sibligindex == cells - 2) {
        AvatarIndex = -1;
        Transparent(previewImage);
    } else {
        AvatarIndex = Sibligindex;
        const auto i = static_cast<size_t>(Sibligindex);
        ShowSprite(previewImage, i < AvtarSprite.size() ? AvtarSprite[i] : nullptr);
    }
    MoveSelector(Sibligindex);
}

void HomeScreenStatistcs::FacbookLoginInStats(int) {
    if (auto* fx = GeneralFX::instance) fx->ShowNonDestroyDialog(kNeedSocialLogin, [] {});
    StartCoroutine(LoginPrompt());
}

engine::Routine HomeScreenStatistcs::LoginPrompt() { co_await engine::WaitForSeconds{5}; }

void HomeScreenStatistcs::OnNameEditClick() {
    // A second click while the field is open must not reach the clearing below, or it would wipe
    // what was typed so far.
    if (!NameInput || NameInput->gameObject()->activeSelf()) return;
    if (PlayernameEditbox) PlayernameEditbox->gameObject()->SetActive(false);
    NameInput->gameObject()->SetActive(true);
    // Selected whole: what the player types replaces the old name.
    NameInput->SetTextWithoutNotify("");
    NameInput->ActivateInputField();
}

void HomeScreenStatistcs::SaveEditChanges() {
    const std::string name = NameInput ? NameInput->text() : LocalPlayer::name;
    if (!IsValidPlayerName(name)) {
        if (auto* fx = GeneralFX::instance) fx->ShowToast(kInvalidNameToast, kInvalidNameSeconds, toastPanel);
        return;
    }
    SetText(PlayernameEditbox, name);
    if (PlayernameEditbox) PlayernameEditbox->gameObject()->SetActive(true);
    if (NameInput) NameInput->gameObject()->SetActive(false);
    // Both values must be stored before the steps that follow: the hook takes no arguments, and
    // Display fills the page and resets AvatarIndex from LocalPlayer.
    LocalPlayer::name = name;
    LocalPlayer::avatarindex = AvatarIndex;
    if (CoreWebAPI::hooks.SendPlayerInfo) CoreWebAPI::hooks.SendPlayerInfo();
    Display();
    if (auto* home = HomeSceneUIHandler::instance) home->UpdateSceneUI();
    if (EditBox) EditBox->SetActive(false);
    SendSession();
}

// Drops the draft: AvatarIndex returns to the saved choice, and a typed name was not yet copied to
// LocalPlayer.
void HomeScreenStatistcs::HideEditBox() {
    PlayFx("close_button_sound");
    if (EditBox) EditBox->SetActive(false);
    AvatarIndex = LocalPlayer::avatarindex;
}

}  // namespace sicbo
