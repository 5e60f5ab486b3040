// Level steps and the progress formulas of the two table modes.
#include <string>

#include "engine/prefs.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/stored_forms.h"

namespace sicbo {
namespace {

// Adds chipIndex × 100 / divisor percent (in float, as the field holds it) and raises the
// level once progress reaches 100; the excess is dropped.
void AddProgress(int32_t chipIndex, int64_t divisor, const std::function<void()>& OnLevelUp) {
    LocalPlayer::levelProgres += static_cast<float>(int64_t{chipIndex} * 100) / static_cast<float>(divisor);
    if (LocalPlayer::levelProgres >= 100.0f) {
        LocalPlayer::levelProgres = 0.0f;
        LocalPlayer::level = LocalPlayer::level + 1;
        if (OnLevelUp) OnLevelUp();
    }
}

}  // namespace

int32_t LocalPlayer::FindIndex() {
    // The step follows the level as last saved, not the one in memory.
    const std::string text = engine::PlayerPrefs::GetString("_level", "1");
    int64_t a = 1;
    if (auto parsed = stored::ParseInt64(text)) {
        a = *parsed;
    } else {
        GameVar::LogString("FindIndex: stored level \"" + text.substr(0, 40) + "\" is not a whole number; using 1");
    }
    constexpr int32_t last = static_cast<int32_t>(kLevelSteps.size()) - 1;
    if (kLevelSteps[last] < a) return last;
    for (int32_t i = 0; i <= last; ++i) {
        if (kLevelSteps[i] >= a) {
            GameVar::LogString("value of i " + std::to_string(kLevelSteps[i]));
            GameVar::LogString("index of " + std::to_string(a) + "is " + std::to_string(i));
            return i;
        }
    }
    return last;  // not reached: the last step is at least a here
}

void LocalPlayer::AppendProgressOffline(int32_t chipIndex, const std::function<void()>& OnLevelUp) {
    const int64_t i = FindIndex();
    AddProgress(chipIndex, 300 + 30 * i + 60 * (level - i), OnLevelUp);
}

void LocalPlayer::AppendProgress(int32_t chipIndex, const std::function<void()>& OnLevelUp) {
    const int64_t i = FindIndex();
    AddProgress(chipIndex, 90 + 50 * i + 50 * (level - i), OnLevelUp);
}

}  // namespace sicbo
