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

engine::Camera* OfflineSceneUI3D::camera() const { return viewCamera ? viewCamera : engine::Camera::main(); }

void OfflineSceneUI3D::Update() {
    if (playerNameText) playerNameText->text = LocalPlayer::name;
    if (playerBetsText) playerBetsText->text = "$" + CSharpExtensions::ToBT(totalBets);
    if (playerWinsText) playerWinsText->text = "$" + CSharpExtensions::ToBT(totalWins);
    if (playerMoneyText) playerMoneyText->text = "$" + CSharpExtensions::ToKMBT(LocalPlayer::balance);
}

engine::Routine OfflineSceneUI3D::SwitchViewTo(std::string viewName, float speed) {
    glm::vec3 pos, rot;
    if (viewName == "betting") {
        pos = bettingViewPos;
        rot = bettingViewRot;
    } else if (viewName == "dice") {
        pos = diceViewPos;
        rot = diceViewRot;
    } else if (viewName == "animation") {
        pos = animationViewPos;
        rot = animationViewRot;
    } else {
        co_return;
    }
    lastView = currentView;
    currentView = viewName;
    if (BackButton) BackButton->SetActive(true);
    if (BetViewUpperBar) BetViewUpperBar->SetActive(true);
    if (BetHistoryPanel) BetHistoryPanel->SetActive(viewName == "betting");
    co_await MoveCameraTo(viewName, pos, rot, speed);
}

engine::Routine OfflineSceneUI3D::MoveCameraTo(std::string viewName, glm::vec3 pos, glm::vec3 rot, float speed) {
    engine::ObjectRef<engine::Camera> cam = camera();
    if (!cam) co_return;
    engine::Transform* t = cam->transform();
    const glm::vec3 startPos = t->position();
    const glm::vec3 startRot = t->eulerAngles();
    // The target in the same turn as the start, so the camera never swings the long way round.
    glm::vec3 endRot = rot;
    for (int i = 0; i < 3; ++i) {
        float d = std::fmod(rot[i] - startRot[i], 360.0f);
        if (d > 180.0f) d -= 360.0f;
        if (d < -180.0f) d += 360.0f;
        endRot[i] = startRot[i] + d;
    }
    float parameter = 0.0f;
    while (cam && currentView == viewName && parameter <= 1.0f) {
        t->SetPosition(engine::Mathf::Lerp(startPos, pos, parameter));
        t->SetRotation(engine::EulerToQuat(engine::Mathf::Lerp(startRot, endRot, parameter)));
        // A zero or negative duration is a jump.
        parameter += speed > 0.0f ? engine::Time::deltaTime / speed : 2.0f;
        co_await engine::NextFrame{};
    }
    // Only a move that was not overtaken by another view lands exactly on its target.
    if (cam && currentView == viewName) {
        t->SetPosition(pos);
        t->SetRotation(engine::EulerToQuat(rot));
    }
}

void OfflineSceneUI3D::WriteRollResult(int32_t dice1, int32_t dice2, int32_t dice3) {
    const int32_t sum = dice1 + dice2 + dice3;
    for (size_t i = validDiceHistoryTotals.size() - 1; i > 0; --i)
        if (validDiceHistoryTotals[i] && validDiceHistoryTotals[i - 1])
            validDiceHistoryTotals[i]->text = validDiceHistoryTotals[i - 1]->text;
    if (validDiceHistoryTotals[0]) validDiceHistoryTotals[0]->text = std::to_string(sum);
    for (size_t i = ValidDiceNumberText.size() - 1; i > 0; --i)
        if (ValidDiceNumberText[i] && ValidDiceNumberText[i - 1])
            ValidDiceNumberText[i]->text = ValidDiceNumberText[i - 1]->text;
    if (ValidDiceNumberText[0])
        ValidDiceNumberText[0]->text =
            std::to_string(dice1) + "   " + std::to_string(dice2) + "   " + std::to_string(dice3);
    for (size_t i = 0; i < BetHistorytext.size(); ++i)
        if (BetHistorytext[i] && ValidDiceNumberText[i]) BetHistorytext[i]->text = ValidDiceNumberText[i]->text;

    const std::array<engine::Image*, 3> images{dice1Image, dice2Image, dice3Image};
    const std::array<int32_t, 3> faces{dice1, dice2, dice3};
    for (size_t i = 0; i < 3; ++i)
        if (images[i])
            if (auto sprite = FaceSprite(0, faces[i])) images[i]->sprite = sprite;
    if (UpperLeftDiceParentObject) UpperLeftDiceParentObject->SetActive(true);

    LocalPlayer::speechtxt = std::to_string(dice1) + ". " + std::to_string(dice2) + ". " + std::to_string(dice3) +
                             ". Total  is, " + std::to_string(sum);
}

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
    const double step = betBoxBlinkDuration / 7.0;
    for (int i = 0; i < 12; ++i) {
        if (target) target->SetActive(!target->activeSelf());
        co_await engine::WaitForSeconds{step};
    }
    if (target) target->SetActive(false);
}

void OfflineSceneUI3D::ShowProfitPopAt(const std::string& txt, glm::vec3 position) {
    if (!profitPop) return;
    engine::GameObject* pop = engine::Instantiate(profitPop, profitPopLayer);
    pop->SetActive(true);
    pop->transform()->SetPosition(position);
    pop->transform()->SetRotation(engine::EulerToQuat(glm::vec3(90.0f, 0.0f, 0.0f)));
    if (auto* text = pop->GetComponentInChildren<engine::Text>(true)) text->text = txt;
    pop->transform()->SetLocalScale(pop->transform()->localScale() * 1.5f);
    profitPops.emplace_back(pop);
}

void OfflineSceneUI3D::DestroyProfitPops() {
    for (auto& pop : profitPops) engine::Destroy(pop.get());
    profitPops.clear();
}

void OfflineSceneUI3D::ResetHistory() {
    for (engine::Text* t : validDiceHistoryTotals)
        if (t) t->text.clear();
    for (engine::Text* t : ValidDiceNumberText)
        if (t) t->text.clear();
}

void OfflineSceneUI3D::LoadProfilePicture() {
    if (!playerProfileImage) return;
    engine::Image* image = playerProfileImage;
    if (LocalPlayer::isLoggedIn && LocalPlayer::avatarindex == -2) {
        image->color = engine::Color::clear();
        engine::ObjectRef<engine::Image> target = image;
        FetchSocialProfilePicture(LocalPlayer::facebookID, [target](std::shared_ptr<engine::Sprite> sprite) {
            if (!target) return;
            target->sprite = sprite;
            target->color = sprite ? engine::Color::white() : engine::Color::clear();
        });
        return;
    }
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
    if (auto* blink = tm->GetComponent<Blinkeobject>()) blink->cancleinvoke();
    tm->SetActive(false);
}

const DiceSprites* OfflineSceneUI3D::CurrentDice() const {
    if (diceColorNo < 0 || static_cast<size_t>(diceColorNo) >= HistoryDice.size()) return nullptr;
    return &HistoryDice[static_cast<size_t>(diceColorNo)];
}

std::shared_ptr<engine::Sprite> OfflineSceneUI3D::FaceSprite(int colourSet, int32_t face) const {
    if (face < 1 || face > 6 || colourSet < 0 || static_cast<size_t>(colourSet) >= HistoryDice.size()) return nullptr;
    return HistoryDice[static_cast<size_t>(colourSet)].sprites[static_cast<size_t>(face - 1)];
}

}  // namespace sicbo
