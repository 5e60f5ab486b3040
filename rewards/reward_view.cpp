/*
 * Helpers that tolerate null: a missing sound instance, object or label is skipped, so panels can
 * leave such fields unset.
 */
#include "rewards/reward_view.h"

#include <cstdio>
#include <string>

#include "engine/object.h"
#include "engine/ui.h"
#include "shell/general_fx.h"

namespace sicbo::rewards {
namespace {

std::string TwoDigits(int64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
    return buf;
}

}  // namespace

void Play(const char* clip) {
    if (auto* fx = GeneralFX::instance) fx->PlayClip(clip);
}

void Stop(const char* clip) {
    if (auto* fx = GeneralFX::instance) fx->StopClip(clip);
}

void Show(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

// Negative time counts as zero. 3725 seconds gives 01, 02 and 05; hours do not wrap, so a full day
// reads 24.
void ShowCountdown(engine::Text* hours, engine::Text* minutes, engine::Text* secs, int64_t seconds) {
    if (seconds < 0) seconds = 0;
    if (hours) hours->text = TwoDigits(seconds / 3600);
    if (minutes) minutes->text = TwoDigits(seconds / 60 % 60);
    if (secs) secs->text = TwoDigits(seconds % 60);
}

}  // namespace sicbo::rewards
