/*
 * Plays clips by name and opens pop-ups by copying templates. A name is looked up in audioClips,
 * and the index found selects the player in sourceList, which Start builds in the same order, so
 * the two lists must stay aligned. Dialogs go through OpenDialog, which hands the callbacks to the
 * copy's ExitDialog, while the other pop-ups call Copy directly and set their own text and
 * lifetime. A missing template is logged and opens nothing.
 */
#include "shell/general_fx.h"

#include "engine/ui.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "shell/exit_dialog.h"

namespace sicbo {
namespace {

// Folds only A to Z, so "Popup" matches "popup" while any other character must be identical.
bool SameNameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The text of child `index` (on the child itself or inside it).
void SetChildText(engine::GameObject* root, int index, const std::string& text) {
    engine::Transform* child = root->transform()->GetChild(index);
    engine::Text* label = child ? child->gameObject()->GetComponentInChildren<engine::Text>(true) : nullptr;
    // A template without a text at that child still opens. The gap is logged instead of stopping
    // the pop-up.
    if (label) {
        label->text = text;
    } else {
        GameVar::LogString("pop-up " + root->name + ": no text at child " + std::to_string(index));
    }
}

}  // namespace

void GeneralFX::Awake() { instance = this; }

void GeneralFX::OnDestroy() {
    // A newer object may have taken over instance already, and destroying the older one must not
    // clear it.
    if (instance == this) instance = nullptr;
}

void GeneralFX::Start() {
    // Each entry gets a source, even a null clip, because skipping one would shift every later
    // index. Until this has run the list is empty, and the range checks below turn playing and
    // stopping into no-ops.
    sourceList.clear();
    for (const auto& clip : audioClips) {
        auto* source = gameObject()->AddComponent<engine::AudioSource>();
        source->clip = clip;
        sourceList.push_back(source);
    }
}

// ---- sound ----

int GeneralFX::FindClip(std::string_view clipName) const {
    for (size_t i = 0; i < audioClips.size(); ++i) {
        // Null entries are skipped, and the first match wins if two clips share a name.
        if (audioClips[i] && SameNameNoCase(audioClips[i]->name, clipName)) return static_cast<int>(i);
    }
    return -1;
}

// The name is logged before the checks, so the log shows requests that stay silent because sounds
// are off or the clip is unknown.
void GeneralFX::PlayClip(std::string_view clipName) {
    GameVar::LogString("sound: " + std::string(clipName));
    if (audioClips.empty() || !LocalPlayer::sounds) return;
    const int index = FindClip(clipName);
    if (index >= 0) PlayClip(index);
}

// This overload does not look at the player's sound switch. The overload taking a name checks it
// before coming here.
void GeneralFX::PlayClip(int clipIndex) {
    if (clipIndex < 0 || clipIndex >= static_cast<int>(sourceList.size())) return;
    sourceList[clipIndex]->Play();
}

// No switch is consulted, so a loop that is already running can be stopped after the player turns
// sound off.
void GeneralFX::StopClip(std::string_view clipName) {
    const int index = FindClip(clipName);
    if (index >= 0) StopClip(index);
}

void GeneralFX::StopClip(int clipindex) {
    if (clipindex < 0 || clipindex >= static_cast<int>(sourceList.size())) return;
    sourceList[clipindex]->Stop();
}

// The caller passes the switch that applies, which is the only difference between music and looped
// effects. The index is checked against sourceList as well, since a clip can be found before Start
// has built its player.
void GeneralFX::LoopClip(std::string_view clipName, bool allowed) {
    if (audioClips.empty() || !allowed) return;
    const int index = FindClip(clipName);
    if (index < 0 || index >= static_cast<int>(sourceList.size())) return;
    engine::AudioSource* source = sourceList[index];
    if (source->isPlaying()) return;  // music keeps going, never restarts
    // Set before Play and not reset afterwards, so a later PlayClip on the same source also loops.
    source->loop = true;
    source->Play();
}

void GeneralFX::Playmusic(std::string_view clipName) { LoopClip(clipName, LocalPlayer::musicenabled); }

void GeneralFX::PlayLoopSound(std::string_view clipName) { LoopClip(clipName, LocalPlayer::sounds); }

// ---- pop-ups ----

engine::GameObject* GeneralFX::Copy(engine::GameObject* original, const char* what, engine::GameObject* parent) {
    // The name in what serves only the log line, so that a template left unset can be identified.
    if (!original) {
        GameVar::LogString(std::string("GeneralFX: no template for ") + what);
        return nullptr;
    }
    return engine::Instantiate(original, parent);
}

// A null message leaves the template's own text, and a destroyAfter of 0 means no timer. If the
// template is missing, both callbacks are dropped without being run.
void GeneralFX::OpenDialog(engine::GameObject* original, const char* what, const std::string* message, Action yes,
                           Action no, float destroyAfter) {
    engine::GameObject* dialog = Copy(original, what);
    if (!dialog) return;
    PlayClip("popup");
    // The timer ends the dialog without a button press, and ExitDialog::OnDestroy then runs the
    // no-action.
    if (destroyAfter > 0.0f) engine::Destroy(dialog, destroyAfter);
    if (auto* exit = dialog->GetComponent<ExitDialog>()) {
        // The presence of a no-action picks the layout: with one, both buttons stay, and without
        // one, the dialog switches to its single button.
        if (no) {
            exit->SetCallbacks(std::move(yes), std::move(no));
        } else {
            exit->SetCallbacks(std::move(yes));
        }
    }
    if (message) SetChildText(dialog, 0, *message);
}

// By default the dialog removes itself after kDialogSeconds, 4 seconds. With dontDestroy the time
// passed is 0, so no timer is set and it waits for the player.
void GeneralFX::ShowDialog(const std::string& message, Action onYesClicked, Action onNoClicked, bool dontDestroy,
                           bool isAd) {
    OpenDialog(isAd ? popAdDialog : popDialog, isAd ? "popAdDialog" : "popDialog", &message, std::move(onYesClicked),
               std::move(onNoClicked), dontDestroy ? 0.0f : kDialogSeconds);
}

// Does the same as ShowDialog with dontDestroy set and the ordinary template.
void GeneralFX::ShowNonDestroyDialog(const std::string& message, Action onYesClicked, Action onNoClicked) {
    OpenDialog(popDialog, "popDialog", &message, std::move(onYesClicked), std::move(onNoClicked), 0.0f);
}

void GeneralFX::ShowStaticDialog(Action onYesClicked, Action onNoClicked, bool dontDestroy, bool isAd) {
    (void)isAd;  // the exit dialog has one look
    // The null message keeps the wording built into this template.
    OpenDialog(StaticDialogpop, "StaticDialogpop", nullptr, std::move(onYesClicked), std::move(onNoClicked),
               dontDestroy ? 0.0f : kDialogSeconds);
}

void GeneralFX::ShowFacebookDialog(const std::string& message, Action onYesClicked, Action onNoClicked) {
    OpenDialog(FacebookPop, "FacebookPop", &message, std::move(onYesClicked), std::move(onNoClicked),
               kFacebookDialogSeconds);
}

void GeneralFX::ShowToast(const std::string& message, float duration, engine::GameObject* parentPanel) {
    engine::GameObject* toast = Copy(popToast, "popToast", parentPanel);
    if (!toast) return;
    PlayClip("popup");
    // The position is relative to the parent panel, so the toast sits at the panel's origin
    // wherever the template was placed.
    toast->transform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
    SetChildText(toast, 0, message);
    engine::Destroy(toast, duration);
}

void GeneralFX::ShowNoInternetPopUp(engine::GameObject* parentobject) {
    engine::GameObject* pop = Copy(Nointernetpop, "Nointernetpop", parentobject);
    if (!pop) return;
    PlayClip("popup");
    engine::Destroy(pop, kNoInternetSeconds);
}

void GeneralFX::ShowLvlUpPop(const std::string& bonusAmount, const std::string& level,
                             engine::GameObject* parentobject) {
    engine::GameObject* pop = Copy(lvlUpPop, "lvlUpPop", parentobject);
    if (!pop) return;
    SetChildText(pop, 0, level);
    // The amount arrives as finished text and only gets its prefix here: "500" is shown as
    // "+$500".
    SetChildText(pop, 1, "+$" + bonusAmount);
    PlayClip("level_up_sound");
    engine::Destroy(pop, kLevelUpSeconds);
}

void GeneralFX::ShowLvlUnlockpop(engine::GameObject* parentobject) {
    engine::GameObject* pop = Copy(lvlUnlockpop, "lvlUnlockpop", parentobject);
    if (!pop) return;
    PlayClip("popup");
    engine::Destroy(pop, kLevelUnlockSeconds);
}

// Unlike the other pop-ups here, this one plays no clip, so a caller that wants a sound must play
// it.
void GeneralFX::ShowRewarCompletePop(engine::GameObject* parentobject, const std::string& RewarMsg) {
    engine::GameObject* pop = Copy(RewardPop, "RewardPop", parentobject);
    if (!pop) return;
    SetChildText(pop, 0, RewarMsg);
    engine::Destroy(pop, kRewardSeconds);
}

void GeneralFX::ShowNameEditPop() {
    // The sound depends on the copy having been made, so a missing template stays silent. No timer
    // is set, so the pop-up remains until something else removes it.
    if (Copy(NameeditPop, "NameeditPop")) PlayClip("popup");
}

void GeneralFX::showMoreGamespop() {
    if (Copy(MoreGamespop, "MoreGamespop")) PlayClip("popup");
}

}  // namespace sicbo
