/*
 * Toggles a game object's active state from a detached coroutine, whose handle is kept so that a
 * restart or the component's destruction stops it.
 */
#include "shell/blinkeobject.h"

namespace sicbo {

void Blinkeobject::Start() {
    cancleinvoke();
    blinking_ = engine::StartDetachedCoroutine(Blink(gameObject(), blinkrate, repeatrate));
}

void Blinkeobject::OnDestroy() { cancleinvoke(); }

void Blinkeobject::cancleinvoke() {
    if (blinking_) engine::StopDetachedCoroutine(blinking_);
    blinking_ = {};
}

engine::Routine Blinkeobject::Blink(engine::ObjectRef<engine::GameObject> target, float first, float every) {
    co_await engine::WaitForSeconds{first};
    // Looked up again after each wait, so the loop ends once the object is gone.
    while (engine::GameObject* go = target.get()) {
        go->SetActive(!go->activeSelf());
        co_await engine::WaitForSeconds{every};
    }
}

}  // namespace sicbo
