#pragma once
// The one place that plays and stops sound clips by name, and that opens the shared pop-ups:
// dialogs, toasts and banners. Reached through GeneralFX::instance (the last one created).
//
// Clips are matched by name without regard to case. Effects follow the player's "sounds"
// switch, music the "musicenabled" switch; stopping always works.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio.h"
#include "engine/object.h"
#include "shell/popup_templates.h"

namespace sicbo {

// The pop-up templates (popDialog, popAdDialog, popToast, StaticDialogpop, Nointernetpop,
// lvlUnlockpop, lvlUpPop, FacebookPop, RewardPop, NameeditPop, MoreGamespop) are the fields
// of PopupTemplates.
class GeneralFX : public engine::Behaviour, public PopupTemplates {
public:
    static inline GeneralFX* instance = nullptr;

    std::vector<std::shared_ptr<engine::AudioClip>> audioClips;
    // One player per clip, built at Start: sourceList[i] plays audioClips[i].
    std::vector<engine::AudioSource*> sourceList;

    // Seconds before the timed pop-ups remove themselves.
    static constexpr float kDialogSeconds = 4.0f;
    static constexpr float kFacebookDialogSeconds = 7.0f;
    static constexpr float kNoInternetSeconds = 4.0f;
    static constexpr float kLevelUpSeconds = 3.0f;
    static constexpr float kLevelUnlockSeconds = 4.0f;
    static constexpr float kRewardSeconds = 4.5f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // ---- sound ----
    void PlayClip(std::string_view clipName);
    void PlayClip(int clipIndex);
    void StopClip(std::string_view clipName);
    void StopClip(int clipindex);
    void Playmusic(std::string_view clipName);
    void PlayLoopSound(std::string_view clipName);

    // ---- pop-ups ----
    using Action = std::function<void()>;
    void ShowDialog(const std::string& message, Action onYesClicked, Action onNoClicked = nullptr,
                    bool dontDestroy = false, bool isAd = false);
    void ShowNonDestroyDialog(const std::string& message, Action onYesClicked, Action onNoClicked = nullptr);
    void ShowStaticDialog(Action onYesClicked, Action onNoClicked = nullptr, bool dontDestroy = false,
                          bool isAd = false);
    void ShowFacebookDialog(const std::string& message, Action onYesClicked, Action onNoClicked = nullptr);
    void ShowToast(const std::string& message, float duration, engine::GameObject* parentPanel);
    void ShowNoInternetPopUp(engine::GameObject* parentobject);
    void ShowLvlUpPop(const std::string& bonusAmount, const std::string& level, engine::GameObject* parentobject);
    void ShowLvlUnlockpop(engine::GameObject* parentobject);
    void ShowRewarCompletePop(engine::GameObject* parentobject, const std::string& RewarMsg);
    void ShowNameEditPop();
    void showMoreGamespop();

private:
    int FindClip(std::string_view clipName) const;
    void LoopClip(std::string_view clipName, bool allowed);
    engine::GameObject* Copy(engine::GameObject* original, const char* what, engine::GameObject* parent = nullptr);
    void OpenDialog(engine::GameObject* original, const char* what, const std::string* message, Action yes, Action no,
                    float destroyAfter);
};

// The clip on the game's sound object, when there is one (a scene without it stays silent).
inline void PlayFx(std::string_view clip) {
    if (GeneralFX* fx = GeneralFX::instance) fx->PlayClip(clip);
}

}  // namespace sicbo
