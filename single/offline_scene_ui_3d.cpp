/*
 * Drives the player panel, the result display and the highlights of the single-player table.
 * Update copies the player's data and the round totals into the texts, so code that changes them
 * need not notify the panel. After a roll, SetRollResultAt writes the pictures and the spoken
 * phrase first and then starts the voice, which depends on that phrase.
 */
#include "single/offline_scene_ui_3d.h"

#include <cmath>
#include <string>

#include "engine/camera.h"
#include "engine/graphics.h"
#include "engine/mathf.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/table_ledger.h"
#include "shell/blinkeobject.h"
#include "single/profile_picture.h"
#include "single/table_fx.h"

namespace sicbo {

void OfflineSceneUI3D::Awake() {
    instance = this;
    ResetHistory();
}

void OfflineSceneUI3D::Start() { LoadProfilePicture(); }

void OfflineSceneUI3D::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void OfflineSceneUI3D::Update() {
    if (playerNameText) playerNameText->text = LocalPlayer::name;
    if (playerBetsText) playerBetsText->text = "$" + CSharpExtensions::ToBT(totalBets);
    if (playerWinsText) playerWinsText->text = "$" + CSharpExtensions::ToBT(totalWins);
    if (playerMoneyText) playerMoneyText->text = "$" + CSharpExtensions::ToKMBT(LocalPlayer::balance);
}

void OfflineSceneUI3D::WriteRollResult(int32_t dice1, int32_t dice2, int32_t dice3) {
    const int32_t sum = dice1 + dice2 + dice3;
    ShiftInRoll(dice1, dice2, dice3, "   ", true);

    const std::array<engine::Image*, 3> images{dice1Image, dice2Image, dice3Image};
    const std::array<int32_t, 3> faces{dice1, dice2, dice3};
    for (size_t i = 0; i < 3; ++i)
        if (images[i])
            if (auto sprite = FaceSprite(0, faces[i])) images[i]->sprite = sprite;
    if (UpperLeftDiceParentObject) UpperLeftDiceParentObject->SetActive(true);

    // For 2, 3 and 5 the phrase is "2. 3. 5. Total  is, 10"; the full stops separate the numbers
    // in speech.
    LocalPlayer::speechtxt = std::to_string(dice1) + ". " + std::to_string(dice2) + ". " + std::to_string(dice3) +
                             ". Total  is, " + std::to_string(sum);
}

// Lasts 4.5 s when the voice is used and 3.5 s otherwise. The 3.5 s after the voice starts outlast
// TextToSpeech::kFreshSeconds (3 s), so a phrase still being fetched at the end would come too
// late to play anyway.
engine::Routine OfflineSceneUI3D::SetRollResultAt(int32_t dice1, int32_t dice2, int32_t dice3) {
    WriteRollResult(dice1, dice2, dice3);
    if (LocalPlayer::sounds && GameVar::isConneccted) {
        co_await engine::WaitForSeconds{1.0};
        table_fx::StartDealerVoice();
    }
    co_await engine::WaitForSeconds{3.5};
    table_fx::StopDealerVoiceRoutines();
}

engine::Routine OfflineSceneUI3D::BetBoxBlink(bool betBlink) {
    engine::ObjectRef<engine::GameObject> target = betBlink ? playerBetsHighlight : playerWinsHighlight;
    // With the default 1.4 s a step is 0.2 s, so the 12 flips take 2.4 s in all, longer than the
    // field's value.
    const double step = betBoxBlinkDuration / 7.0;
    for (int i = 0; i < 12; ++i) {
        if (target) target->SetActive(!target->activeSelf());
        co_await engine::WaitForSeconds{step};
    }
    // Twelve flips return the highlight to its starting state, which may have been shown; this
    // hides it in either case.
    if (target) target->SetActive(false);
}

void OfflineSceneUI3D::ResetHistory() { ClearRollRows(); }

void OfflineSceneUI3D::LoadProfilePicture() {
    if (!playerProfileImage) return;
    engine::Image* image = playerProfileImage;
    // Index -2 stands for the social picture and needs a login; without one it falls through to
    // the range check below and the image is cleared.
    if (LocalPlayer::isLoggedIn && LocalPlayer::avatarindex == -2) {
        // Keeps the image invisible until the picture arrives, and it stays so if the fetch hands
        // back no sprite.
        image->color = engine::Color::clear();
        // The fetch may answer after the image is destroyed, so the callback tests this reference
        // before writing.
        engine::ObjectRef<engine::Image> target = image;
        FetchSocialProfilePicture(LocalPlayer::facebookID, [target](std::shared_ptr<engine::Sprite> sprite) {
            if (!target) return;
            target->sprite = sprite;
            target->color = sprite ? engine::Color::white() : engine::Color::clear();
        });
        return;
    }
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    if (LocalPlayer::avatarindex < 0 || static_cast<size_t>(LocalPlayer::avatarindex) >= avatarSprites.size()) {
        image->sprite.reset();
        image->color = engine::Color::clear();
        return;
    }
    image->sprite = avatarSprites[static_cast<size_t>(LocalPlayer::avatarindex)];
    image->color = engine::Color::white();
}

void OfflineSceneUI3D::LetsPlay() {
    TableLedger::PayBonus(chips::kLetsPlayGift);
    engine::SceneManager::LoadScene("HomeScene");
}

void OfflineSceneUI3D::setinacrtive(engine::GameObject* tm) {
    if (!tm) return;
    // Blinking is cancelled before the object is hidden; an object without the component is simply
    // hidden.
    if (auto* blink = tm->GetComponent<Blinkeobject>()) blink->cancleinvoke();
    tm->SetActive(false);
}

// The pointer leads into HistoryDice itself, so it must not be kept across a change to that
// vector.
const DiceSprites* OfflineSceneUI3D::CurrentDice() const {
    if (diceColorNo < 0 || static_cast<size_t>(diceColorNo) >= HistoryDice.size()) return nullptr;
    return &HistoryDice[static_cast<size_t>(diceColorNo)];
}

std::shared_ptr<engine::Sprite> OfflineSceneUI3D::FaceSprite(int colourSet, int32_t face) const {
    if (face < 1 || face > 6 || colourSet < 0 || static_cast<size_t>(colourSet) >= HistoryDice.size()) return nullptr;
    // Faces count from 1 and the array from 0, so face 6 reads element 5.
    return HistoryDice[static_cast<size_t>(colourSet)].sprites[static_cast<size_t>(face - 1)];
}

}  // namespace sicbo
