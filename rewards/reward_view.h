#pragma once
// Small pieces every reward panel shows itself with: sounds by name, objects shown or hidden,
// a countdown in three labels.
#include <cstdint>

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace sicbo::rewards {

void Play(const char* clip);
void Stop(const char* clip);
void Show(engine::GameObject* go, bool on);
// Hours, minutes and seconds of `seconds`, each as two digits ("{0:00}").
void ShowCountdown(engine::Text* hours, engine::Text* minutes, engine::Text* secs, int64_t seconds);

}  // namespace sicbo::rewards
