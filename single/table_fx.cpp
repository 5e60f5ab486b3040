/*
 * Passes sound, pop-up and voice requests to GeneralFX::instance or to the registered dealer
 * voice. Each effect call looks the instance up anew through Fx, which logs when there is none,
 * and the effect is then skipped. Voice calls need no such test, because DealerVoice falls back to
 * a silent object whose Speak only logs.
 */
#include "single/table_fx.h"

#include "engine/log.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "shell/general_fx.h"

namespace sicbo::table_fx {
namespace {

GeneralFX* Fx(const char* what) {
    GeneralFX* fx = GeneralFX::instance;
    if (!fx) GameVar::LogString(std::string("No effects object in the scene for ") + what);
    return fx;
}

// The two stop methods are empty because Speak here starts neither a sound nor a fetch.
class SilentVoice : public DealerVoiceService {
public:
    void Speak() override { GameVar::LogString("Dealer voice (silent): " + LocalPlayer::speechtxt); }
    void Stop() override {}
    void StopFetching() override {}
};

SilentVoice g_silent;
// Not owned; null makes DealerVoice return g_silent.
DealerVoiceService* g_voice = nullptr;

}  // namespace

DealerVoiceService& DealerVoice() { return g_voice ? *g_voice : g_silent; }

void SetDealerVoice(DealerVoiceService* service) { g_voice = service; }

void PlayClip(const std::string& clipName) {
    if (GeneralFX* fx = Fx("a clip")) fx->PlayClip(clipName);
}

void StopClip(const std::string& clipName) {
    if (GeneralFX* fx = Fx("a clip")) fx->StopClip(clipName);
}

void PlayLoopSound(const std::string& clipName) {
    if (GeneralFX* fx = Fx("a clip")) fx->PlayLoopSound(clipName);
}

void ShowToast(const std::string& message, float seconds, engine::GameObject* panel) {
    // Logged before the effects object is looked up, so the text is on record even when no toast
    // can be shown.
    GameVar::LogString("Toast: " + message);
    if (GeneralFX* fx = Fx("a toast")) fx->ShowToast(message, seconds, panel);
}

void ShowQuestionDialog(const std::string& message, std::function<void()> onYes, std::function<void()> onNo) {
    GameVar::LogString("Dialog: " + message);
    if (GeneralFX* fx = Fx("a dialog")) {
        fx->ShowNonDestroyDialog(message, std::move(onYes), std::move(onNo));
    } else if (onNo) {
        onNo();  // nobody can answer: the question is as good as declined
    }
}

void ShowMessageDialog(const std::string& message) {
    GameVar::LogString("Dialog: " + message);
    if (GeneralFX* fx = Fx("a dialog"))
        fx->ShowDialog(
            message, [] {}, nullptr, false, false);
}

void ShowStayingDialog(const std::string& message) {
    GameVar::LogString("Dialog: " + message);
    if (GeneralFX* fx = Fx("a dialog")) fx->ShowNonDestroyDialog(message, [] {});
}

void StartDealerVoice() { DealerVoice().Speak(); }

void StopDealerVoice() { DealerVoice().Stop(); }

void StopDealerVoiceRoutines() { DealerVoice().StopFetching(); }

}  // namespace sicbo::table_fx
